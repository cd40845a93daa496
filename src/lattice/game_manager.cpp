/*
 * Drives one lattice sheet as a scene component, from scene fields to drawn mesh. Init builds the
 * sheet, copies its arrays into a new mesh and prepares a texture that can be re-hued. After that
 * the sheet holds the moving shape: Update clears the fixed flags, lets the fingers press, steps
 * the physics, moves the decorations and writes the result into the mesh, in that order. Touches
 * also feed a target volume, a sound position and a touch time, from which the slime sound and the
 * bottom panel ease along frame by frame.
 */
#include "lattice/game_manager.h"

#include <algorithm>
#include <cmath>

#include "lattice/texture_readable.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

GameManager* GameManager::Instance = nullptr;

void GameManager::Awake() {
    if (Instance && Instance != this) Log::Error("Muliple GameManager instances detected");
    Instance = this;
    LevelSceneAwake();
    Transform* t = transform();
    if (t->childCount() > 0) audioSlimeMove = t->GetChild(0)->gameObject()->GetComponent<AudioSource>();
    if (t->childCount() > 1) Childrens = t->GetChild(1)->gameObject();
    if (_downPanel && !_downPanelCanvas) _downPanelCanvas = _downPanel->GetComponent<FadeGroup>();
}

void GameManager::Start() {
    if (_downPanel && !_downPanelCanvas) _downPanelCanvas = _downPanel->GetComponent<FadeGroup>();
    // The level scene takes precedence: initOnStart counts only when isLevelScene is off.
    if (isLevelScene) LevelSceneStart();
    else if (initOnStart) Init();
}

void GameManager::OnDestroy() {
    // A manager that wakes later takes over Instance, so an earlier one being destroyed must leave
    // that pointer alone.
    if (Instance == this) Instance = nullptr;
}

void GameManager::ReadFields(const Fields& f) {
    f.Get("refractionLevel", sheet.refractionLevel);
    f.Get("applyInitialForces", sheet.applyInitialForces);
    f.Get("ambientLightColor", ambientLightColor);
    f.Get("overrideTextureHue", overrideTextureHue);
    f.Get("textureOverrideColor", textureOverrideColor);
    f.Get("velocityDecay", sheet.velocityDecay);
    f.Get("stretchFactor", sheet.stretchFactor);
    f.Get("physicsSpeed", sheet.physicsSpeed);
    f.Get("tightnessFactor", sheet.tightnessFactor);
    f.GetEnum("flipProtectionLevel", sheet.flipProtectionLevel);
    f.Get("isFixedDuringSwipe", sheet.isFixedDuringSwipe);
    f.Get("materialStickiness", sheet.materialStickiness);
    f.Get("pokeEffect", sheet.pokeEffect);
    f.Get("relativeMovementConstraint", sheet.relativeMovementConstraint);
    f.Get("fingerPressStrength", sheet.fingerPressStrength);
    f.Get("fingerRadius", sheet.fingerRadius);
    f.Get("fingerStrength", sheet.fingerStrength);
    // BuildSheet copies xmax and ymax into the lattice's own dimensions, so changing them later
    // has no effect on the point count until the sheet is rebuilt.
    f.Get("xmax", sheet.xmax);
    f.Get("ymax", sheet.ymax);
    f.Get("xSize", sheet.xSize);
    f.Get("ySize", sheet.ySize);
    f.Get("initOnStart", initOnStart);
    f.GetRef("DirectionalLight", DirectionalLight);
    f.GetRef("_downPanel", _downPanel);
    f.GetRef("_downPanelCanvas", _downPanelCanvas);
    ReadLevelFields(f);
}

void GameManager::Init() {
    mesh = std::make_shared<Mesh>();
    mesh->name = "LatticeSlime";
    if (auto* filter = GetComponent<MeshFilter>()) filter->sharedMesh = mesh;
    sheet.BuildSheet();
    // BuildSheet refuses sizes outside 2 to 4096 points. The filter then keeps the new, empty
    // mesh, and Update skips the physics because built() is false.
    if (!sheet.built()) return;

    mesh->vertices = sheet.origPos();
    mesh->uv = sheet.startUvs();
    mesh->colors = sheet.colors();
    mesh->triangles = sheet.tris();
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->MarkDynamic();
    mesh->MarkAttributesChanged();
    // BuildSheet has run the first refraction pass; hand its coordinates on.
    if (sheet.isRefractionChanged) mesh->uv = sheet.uvs();

    if (sheet.applyInitialForces) {
        // Sixty random depth kicks, each on a 3 x 3 patch. They go into velocities, not positions,
        // so the surface starts to move at the next physics step, and overlapping patches add up.
        for (int n = 0; n < 60; ++n) {
            const Vector3 push(0, 0, Random::Range(-0.2f, 0.2f));
            const int cx = Random::Range(3, sheet.columns() - 3);
            const int cy = Random::Range(3, sheet.rows() - 3);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy;
                    // Lattices narrower than 7 points leave the draw range empty (Range gives 3).
                    if (x < 0 || y < 0 || x >= sheet.columns() || y >= sheet.rows()) continue;
                    // The push falls off as 1 / (distance + 1): a push of 0.2 gives the centre
                    // 0.2, the four direct neighbours 0.1 and the corners about 0.083.
                    sheet.AddVelocity(sheet.vi(x, y), push / (std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1));
                }
        }
    }
    transform()->localRotation = Quaternion::identity();
    SetUpTexture();
}

// Makes two readable copies: one supplies the pixels for the HSV table, the other becomes the main
// texture and is rewritten. Each re-hue starts from that table, so repeated tints do not build up.
// The default hue must be stored before the override is applied, because the turn is measured from
// it.
void GameManager::SetUpTexture() {
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    std::shared_ptr<Material> material = renderer->material();
    std::shared_ptr<Texture2D> main = material->mainTexture();
    if (!main) return;
    std::shared_ptr<Texture2D> readable = TextureToReadable(*main);
    readableTexture_ = TextureToReadable(*main);
    if (!readable || !readableTexture_) return;
    sheet.reusablePixels = readable->GetPixels();
    sheet.defaultHSVs = LatticeSlime::GetPixelHSVs(sheet.reusablePixels);
    material->SetMainTexture(readableTexture_);
    sheet.defaultTextureHue = sheet.currentTextureHue = LatticeSlime::GetAverageHue(readableTexture_->GetPixels());
    if (overrideTextureHue) ChangeTextureHueSaturation(textureOverrideColor);
}

// Saturation and brightness become offsets from -1 to 1, added to each pixel and clamped. A tint
// with s = 0.75 and v = 0.5 adds 0.5 to saturation and leaves brightness alone, while its hue
// becomes the new average hue.
void GameManager::ChangeTextureHueSaturation(const Color& color) {
    float h, s, v;
    Color::RGBToHSV(color, h, s, v);
    // A tint of middle saturation and brightness changes neither.
    const float saturation = 2 * s - 1, value = 2 * v - 1;
    auto* renderer = GetComponent<MeshRenderer>();
    std::shared_ptr<Material> material = renderer ? renderer->sharedMaterial() : nullptr;
    if (!material || !material->mainTexture()) return;
    // Only the copy made at set-up can be rewritten; anything else was never read.
    if (material->mainTexture() != readableTexture_) {
        Log::Warning("GameManager: the main texture was replaced after set-up; it is not re-hued");
        return;
    }
    // Fails when the pixel count no longer matches the HSV table; the texture and the recorded hue
    // then stay as they were.
    if (!sheet.ChangeArrayHueSaturation(sheet.reusablePixels, h, saturation, value)) return;
    readableTexture_->SetPixels(sheet.reusablePixels);
    readableTexture_->Apply();
    sheet.currentTextureHue = h;
}

void GameManager::DisableFingers() { Input::MarkFingersStartedOverUi(); }

void GameManager::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) BackToMainMenu();
    // Starts from silence every frame; only a finger handled below can raise it, so the sound
    // fades once touches stop.
    targetSlimeMoveAudioVol = 0;
    if (RenderSettings::ambientLight() != ambientLightColor) RenderSettings::SetAmbientLight(ambientLightColor);
    AudioSource* audio = audioSlimeMove.get();
    if (audio && !audio->isPlaying()) audio->Play();
    // Without a sheet (no level could be loaded) only the panel and the sound carry on.
    if (sheet.built()) sheet.ResetFixedFlags();

    if (audio) {
        const Vector3 source = audio->transform()->position();
        const Vector3 toward = Vector3::LerpUnclamped(source, transform()->position(), 0.1f);
        soundTarget_ = Vector2(toward.x, toward.y);
    }
    // Must stay between the flag reset and StepPhysics: a press marks points as fixed, and the
    // step holds marked points still. Resetting after the press would let them spring back under
    // the finger.
    FingerPass();
    FadeInFadeOutPanel();
    if (audio) {
        Transform* t = audio->transform();
        const Vector3 p = t->position();
        // Covers 30 % of the way to the target per frame. With no finger the target is only a
        // tenth of the way to the slime, so a source at x = 10 and a slime at 0 give a target of 9
        // and a move to 9.7.
        t->SetPosition(
            Vector3(LerpUnclamped(p.x, soundTarget_.x, 0.3f), LerpUnclamped(p.y, soundTarget_.y, 0.3f), p.z));
    }

    if (sheet.built()) {
        sheet.StepPhysics();
        UpdateChildSlimes();
        RecalcNormals();
    }
    // Keeps 80 % of the gap per frame, whatever the frame time: from full volume without touches
    // it runs 0.8, 0.64, 0.512.
    if (audio) audio->volume = targetSlimeMoveAudioVol + (audio->volume - targetSlimeMoveAudioVol) * 0.8f;
    sheet.EasePhysicsSpeed(Time::deltaTime());
}

void GameManager::FingerPass() {
    // A copy, so that a finger marked or dropped meanwhile does not disturb the pass; the
    // member keeps its capacity, so steady play allocates nothing here.
    fingers_ = Input::fingers();
    if (fingers_.empty()) return;
    // Looked up again only when the last one is gone: the search walks the whole scene.
    if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = Camera::main();
    Camera* camera = camera_.get();
    if (!camera) {
        if (!warnedNoCamera_) Log::Warning("GameManager: no main camera; fingers cannot reach the slime");
        warnedNoCamera_ = true;
        return;
    }
    Transform* self = transform();
    AudioSource* audio = audioSlimeMove.get();
    for (const Finger& finger : fingers_) {
        if (!IsTouchingSlime(finger)) continue;
        // The camera's distance to the slime serves as the depth at which both finger positions
        // are turned into world points, before they go into the sheet's local space.
        const float distance = Vector3::Distance(self->position(), camera->transform()->position());
        const Vector3 last = self->InverseTransformPoint(finger.LastWorldPosition(distance, camera));
        const Vector3 current = self->InverseTransformPoint(finger.WorldPosition(distance, camera));
        const Vector3 delta = current - last;
        if (finger.down() && !finger.wasDown()) {
            targetSlimeMoveAudioVol = 1;
            if (audio) audio->volume = 1;
        }
        // Finger 99 is the scripted demo finger: it presses but keeps the panel visible.
        if (finger.id != 99) lastFingerTouchTime = Time::time();
        // Full volume is reached at a third of a local unit per frame; a movement of 0.1 gives
        // 0.3. With several fingers the loudest wins, while the sound position follows the last
        // one.
        targetSlimeMoveAudioVol = std::min(1.0f, std::max(targetSlimeMoveAudioVol, 3 * delta.magnitude()));
        soundTarget_ = Vector2(current.x, current.y);
        // Each call starts from the shape the previous finger left. A finger just lifted is passed
        // on too, since its release is what pulls on the velocities.
        sheet.PressFinger(finger, last, current);
    }
}

void GameManager::FadeInFadeOutPanel() {
    FadeGroup* fade = _downPanelCanvas.get();
    if (!fade) return;
    // The alpha takes ten frames for a full fade, but the panel stops or starts taking input at
    // once. The initial touch time of -9999 keeps it shown until the first touch.
    if (Time::time() - lastFingerTouchTime > 0.3f) {
        fade->alpha = std::min(1.0f, fade->alpha + 0.1f);
        fade->interactable = true;
    } else {
        fade->alpha = std::max(0.0f, fade->alpha - 0.1f);
        fade->interactable = false;
    }
}

void GameManager::RecalcNormals() {
    if (!sheet.built() || !mesh) return;
    // Normals, the copy of the shape and the refraction coordinates go straight into the
    // mesh, in one pass.
    const bool uvs = sheet.ComputeNormals(mesh->normals, mesh->vertices, mesh->uv);
    mesh->MarkPositionsChanged();
    // False while refraction is off. After the level drops to 0, one more pass still writes the
    // unshifted coordinates, so the mesh does not keep the last distortion.
    if (uvs) mesh->MarkAttributesChanged();
}

void GameManager::CalculateRefractions() {
    if (!mesh || !sheet.UpdateRefractionUvs(mesh->uv)) return;
    mesh->MarkAttributesChanged();
}

bool GameManager::DumpState(DumpWriter& out) const {
    // Without a sheet the depths and counts read 0. Depths are measured against the rest shape,
    // not against z = 0.
    out.Set("points", sheet.built() ? sheet.pointCount() : 0);
    out.Set("centreDepth", sheet.CentreDepth());
    out.Set("maxDepth", sheet.MaxDepth());
    out.Set("borderMaxOffset", sheet.BorderMaxOffset());
    out.Set("fixedCount", sheet.FixedCount());
    out.Set("currentPhysicsSpeed", sheet.currentPhysicsSpeed);
    DumpLevelState(out);
    return true;
}

}  // namespace gloop
