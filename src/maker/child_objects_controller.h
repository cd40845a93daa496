// Items and coins on the slime: the spawner, the component that makes each ride on its
// cloth vertex, and the collectable coin.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class MeshDeformer;

class ChildObjectsController : public Behaviour {
public:
    static ChildObjectsController* Instance;

    /// Mini items come in this number (the maker's bar and a replayed slime ask for it).
    static constexpr int kMiniItemsCount = 300;
    /// Coins sit only on vertices in [kCoinVertexMargin, n - kCoinVertexMargin).
    static constexpr int kCoinVertexMargin = 400;
    /// A picked-up coin pays this much.
    static constexpr int kCoinReward = 10;

    Ref<GameObject> itemTemplate;                    ///< a sprite object carrying a ChildObject
    Ref<GameObject> parent2dItems;                   ///< parent of all items; shares the cloth's local space
    std::vector<std::shared_ptr<Sprite>> sprites2d;  ///< authoring only; empty when shipped
    std::string resourceSpritesPath_sprites2d;
    std::vector<std::string> spritesNames2d;  ///< by sprite index; "" for none
    std::shared_ptr<Sprite> selectedSprite;
    Ref<GameObject> coinTemplate;  ///< a coin object carrying ChildObject and Coin
    Ref<GameObject> coinsParent;
    Ref<AudioSource> coinSound;
    std::vector<Vector3> clothVertices;  ///< the cloth's vertices, refreshed every frame step
    std::vector<Color> randomColors;     ///< palette of the mini items
    int tempInt = 0;                     ///< number in the name of the last item's picture
    int coinsSpawned = 0;                ///< coins generated since the scene started

    /// isPPindex: index is an item number, true for -19..-10. Otherwise true when the last
    /// created item's picture was a mini item (110..119).
    bool IsNewMiniItems(int index, bool isPPindex) const;
    /// The picture for an item number (100 - num for negative numbers); null with a warning
    /// when the number names no picture.
    std::shared_ptr<Sprite> Get2dSprite(int num) const;
    void SetItem(int num, bool _is2d);
    /// Creates count items at the end of this frame.
    void CreateObjects(int count);
    /// Items under parent2dItems that are not being destroyed.
    int GetCountItems() const;
    /// One item on a random vertex; nullptr (with a warning) when the slime has no vertices
    /// or no picture is selected.
    GameObject* CreatNewObject_2d();
    /// One coin that disappears after the play controller's coin lifetime.
    void GenerateCoin();
    /// nullptr (with a warning) when the slime has no vertex a coin may sit on.
    GameObject* CreatNewCoin();
    /// Destroys every item (a new slime starts with an empty item layer).
    void ClearItems();
    // Authoring operations.
    /// spritesNames2d from the names of sprites2d (an empty slot leaves an empty name).
    void Set_SpritesNames_2dAnd3d();
    /// Empties sprites2d, so pictures are loaded only by name.
    void Set_DeleteSprites_S2_gradients();
    /// Loads every named picture once; each name that does not resolve gives a warning.
    void CheckAll();
    /// Coins alive now.
    int GetCountCoins() const;
    /// Copies the cloth's current vertices into clothVertices (every frame step, and before
    /// a batch of items).
    void RefreshClothVertices();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    GameObject* Spawn(const Ref<GameObject>& tmpl, const Ref<GameObject>& parent);
    std::vector<Ref<GameObject>> coins_;
};

/// Rides on one slime vertex: placed on the cloth's vertex in every late step, with an
/// optional spin.
class ChildObject : public Behaviour {
public:
    int numberOfVertex = -1;  ///< -1: none
    Ref<ChildObjectsController> childObjectsController;
    Ref<MeshDeformer> meshDeformer;
    Vector3 randomRotate;  ///< degrees added per frame
    bool isNeedRotate = true;
    float timeChangeRotate = 1;  ///< seconds between changes of the random spin
    float timerChangeRotate = 0;
    float speedRotate = 1;  ///< degrees per frame of the random spin
    Vector3 customRotate;   ///< y: steady spin about its own up axis, degrees per second
    bool isNeedStartRotateY = false;

    void Start() override;
    void LateUpdate() override;
    /// After the spawner's frame step, which refreshes the cloth vertices.
    int ExecutionOrder() const override { return 20; }
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    Vector3 euler_;  // world Euler angles accumulated by the random spin
};

/// Collected as soon as a finger is on its vertex.
class Coin : public Behaviour {
public:
    int indexVertex = -1;
    Ref<MeshDeformer> deformer;

    void Take();

    void Start() override;
    void Update() override;
    /// After the touch driver has marked this frame's vertices under fingers.
    int ExecutionOrder() const override { return 10; }
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    bool taken_ = false;
};

}  // namespace gloop
