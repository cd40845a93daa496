// The level scene's slime controller: the lattice sheet on the engine, pressed by fingers,
// drawn through its mesh, with the slime-move sound and the bottom panel's fade.
#pragma once

#include <memory>
#include <vector>

#include "host/external_interface_handler.h"
#include "lattice/child_slime.h"
#include "lattice/deco_element.h"
#include "lattice/lattice_slime.h"
#include "platform/engine/audio.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"
#include "platform/engine/render.h"

namespace gloop {

class Button;
class FadeGroup;
class Label;
class MeshBatch;
class Texture2D;

class GameManager : public Behaviour {
public:
    /// The one live controller, set when the component wakes.
    static GameManager* Instance;

    /// The simulation; its parameters are this component's scene fields.
    LatticeSlime sheet;

    std::shared_ptr<Mesh> mesh;
    Ref<Light> DirectionalLight;
    Color ambientLightColor{0.2f, 0.2f, 0.2f, 1};
    bool overrideTextureHue = false;
    Color textureOverrideColor = Color::white();
    Ref<GameObject> Childrens;          ///< parent of decoration objects (the second child)
    std::vector<int> randomNumbers;     ///< decoration cells already taken
    float targetSlimeMoveAudioVol = 0;  ///< volume the slime-move sound is heading for
    Ref<AudioSource> audioSlimeMove;    ///< looping sound on the first child
    float lastFingerTouchTime = -9999;  ///< engine time of the last counted touch, seconds
    Ref<GameObject> _downPanel;
    Ref<FadeGroup> _downPanelCanvas;
    /// Builds the sheet in Start from the scene's values (scenes without levels).
    bool initOnStart = false;

    // The level scene (level_scene.cpp).
    /// Start runs the level scene's start-up: panel locks, 60 frames per second, the level
    /// stored under "SlimeIndex".
    bool isLevelScene = false;
    Ref<Label> _levelText;                   ///< the level number on the bottom panel
    int level = 0;                           ///< number of the level last loaded
    std::vector<ChildSlime> childObjects;    ///< decoration copies, in creation order
    std::shared_ptr<DecoElement> childData;  ///< the kind in use, or null
    int decoKind = 0;                        ///< its number (0: none chosen yet)
    /// Draws every copy of the kind in use (made under Childrens on first use).
    Ref<MeshBatch> decorationBatch;

    /// Loads the level stored under "SlimeIndex" (0 when absent) and builds the sheet.
    void OnLoadSlimeData();
    /// The decoration buttons: scatters kind `index`.
    void OnLoadChildElements(int index) { CreateChilds(index); }
    void CreateChilds(int index);
    void ClearButtonClicked();
    void CreateAllChildObjects();
    void ClearChildren();
    /// Places copy `copyId` of the batch on cell `ix`.
    ChildSlime CreateChild(int copyId, int ix, float scale, float zdelta, float zrotation);
    /// A free cell in [r1, r2) away from the side bands, marked taken; -1 when none is left.
    int NewNumber(int r1, int r2);
    /// Number of cells NewNumber could still hand out in [r1, r2).
    int FreeCellCount(int r1, int r2) const;
    /// Every copy follows its triangle on the current shape.
    void UpdateChildSlimes();
    /// The decoration buttons' locks: asks for a rewarded video for button `buttonIndex`.
    void OnClickWatchVideo(int buttonIndex);
    void VideoAdsCallBack(eEXTERNAL_REQ_TYPE reqType, const std::string& requestedId,
                          const std::string& receivedStatus);
    /// Leaves for the main menu, with a full-screen advert on every second return.
    void BackToMainMenu();

    /// Builds a new sheet, mesh and texture set-up from the current field values.
    void Init();
    /// Hands the current shape and camera-facing normals to the mesh, then refraction.
    void RecalcNormals();
    void CalculateRefractions();
    void FadeInFadeOutPanel();
    /// Ignores every finger that is down until it lifts.
    static void DisableFingers();
    static bool IsTouchingSlime(const Finger& finger) { return !finger.startedOverUi; }

    /// Re-hues the material's readable main texture toward `color`.
    void ChangeTextureHueSaturation(const Color& color);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    void FingerPass();
    void SetUpTexture();
    void LevelSceneAwake();
    void LevelSceneStart();
    void ReadLevelFields(const Fields& f);
    void DumpLevelState(DumpWriter& out) const;
    MeshBatch* DecorationBatch();
    Button* PanelButton(int child) const;
    void UnlockDecorationButton(int k);

    std::vector<bool> cellTaken_;  // per point, mirrors randomNumbers for a quick test

    std::vector<Finger> fingers_;                 // the frame's copy of the finger list
    std::shared_ptr<Texture2D> readableTexture_;  // the material's rewritable main texture
    Ref<Camera> camera_;
    Vector2 soundTarget_;
    bool warnedNoCamera_ = false;
};

}  // namespace gloop
