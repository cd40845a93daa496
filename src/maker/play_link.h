// What the maker, the collection and the spawner need of the play controller and the mode
// loader. Both live in core, which builds on this library, so they are reached through
// these two interfaces; each registers itself when it wakes.
#pragma once

#include <memory>

namespace gloop {

class GameObject;
class Material;
class Sprite;

/// Implemented by the play controller (SlimeGame).
class PlayControllerLink {
public:
    static PlayControllerLink* Instance;

    /// The slime was touched in the last late step (SlimeGame.isTouch).
    virtual bool IsSlimeTouched() const = 0;
    /// The object that carries the slime mesh and the deformer (SlimeGame.activeGameItem).
    virtual GameObject* ActiveSlime() const = 0;
    /// Seconds a spawned coin lives (SlimeGame.timeDestroyCoin).
    virtual float CoinLifetime() const = 0;

protected:
    ~PlayControllerLink() = default;
};

/// Implemented by the mode loader (SlimeSelect).
class ModeLoaderLink {
public:
    static ModeLoaderLink* Instance;

    virtual void LoadGame(int mode, int itemIndex, int settingsNum, int itemsNum) = 0;
    virtual void LoadGame_Mode4(int texture, int color, int items, int settings) = 0;
    virtual void OpenMaker() = 0;
    /// The maker's white material for a texture index; null (with a warning) outside the list.
    virtual std::shared_ptr<Material> GetMaterialLizunWhiteMode4(int index) = 0;
    /// The collection icon for a texture index; null (with a warning) outside the list.
    virtual std::shared_ptr<Sprite> GetSpriteLizunWhiteMode4(int index) = 0;
    /// How many texture indices there are (the length of the material name list).
    virtual int CountTexturesMode4() const = 0;

protected:
    ~ModeLoaderLink() = default;
};

}  // namespace gloop
