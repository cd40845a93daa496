// The level scene's slime controller: the lattice sheet on the engine, pressed by fingers,
// drawn through its mesh, with the slime-move sound and the bottom panel's fade.
#pragma once

#include <memory>
#include <vector>

#include "lattice/lattice_slime.h"
#include "platform/engine/audio.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"
#include "platform/engine/render.h"

namespace gloop {

class FadeGroup;
class Texture2D;

class GameManager : public Behaviour, public LatticeSlime {
public:
    /// The one live controller, set when the component wakes.
    static GameManager* Instance;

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
    /// Builds the sheet in Start from the scene's values (until levels are loaded).
    bool initOnStart = false;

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

    // Hooks for the decorations and the scene shell; nothing to do until those exist.
    void UpdateChildSlimes() {}
    void BackToMainMenu() {}

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;

private:
    void FingerPass();
    void SetUpTexture();

    std::vector<Finger> fingers_;                 // the frame's copy of the finger list
    std::shared_ptr<Texture2D> readableTexture_;  // the material's rewritable main texture
    Ref<Camera> camera_;
    Vector2 soundTarget_;
    bool warnedNoCamera_ = false;
};

}  // namespace gloop
