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
    Instance = this;
    Transform* t = transform();
    if (t->childCount() > 0) audioSlimeMove = t->GetChild(0)->gameObject()->GetComponent<AudioSource>();
    if (t->childCount() > 1) Childrens = t->GetChild(1)->gameObject();
    if (_downPanel && !_downPanelCanvas) _downPanelCanvas = _downPanel->GetComponent<FadeGroup>();
}

void GameManager::Start() {
    if (_downPanel && !_downPanelCanvas) _downPanelCanvas = _downPanel->GetComponent<FadeGroup>();
    if (initOnStart) Init();
}

void GameManager::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void GameManager::ReadFields(const Fields& f) {
    f.Get("refractionLevel", refractionLevel);
    f.Get("applyInitialForces", applyInitialForces);
    f.Get("ambientLightColor", ambientLightColor);
    f.Get("overrideTextureHue", overrideTextureHue);
    f.Get("textureOverrideColor", textureOverrideColor);
    f.Get("velocityDecay", velocityDecay);
    f.Get("stretchFactor", stretchFactor);
    f.Get("physicsSpeed", physicsSpeed);
    f.Get("tightnessFactor", tightnessFactor);
    f.GetEnum("flipProtectionLevel", flipProtectionLevel);
    f.Get("isFixedDuringSwipe", isFixedDuringSwipe);
    f.Get("materialStickiness", materialStickiness);
    f.Get("pokeEffect", pokeEffect);
    f.Get("relativeMovementConstraint", relativeMovementConstraint);
    f.Get("fingerPressStrength", fingerPressStrength);
    f.Get("fingerRadius", fingerRadius);
    f.Get("fingerStrength", fingerStrength);
    f.Get("xmax", xmax);
    f.Get("ymax", ymax);
    f.Get("xSize", xSize);
    f.Get("ySize", ySize);
    f.Get("initOnStart", initOnStart);
    f.GetRef("DirectionalLight", DirectionalLight);
    f.GetRef("_downPanel", _downPanel);
    f.GetRef("_downPanelCanvas", _downPanelCanvas);
}

void GameManager::Init() {
    mesh = std::make_shared<Mesh>();
    mesh->name = "LatticeSlime";
    if (auto* filter = GetComponent<MeshFilter>()) filter->sharedMesh = mesh;
    BuildSheet();
    if (!built()) return;

    mesh->vertices = origPos;
    mesh->uv = startUvs;
    mesh->colors = colors;
    mesh->triangles = tris;
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    mesh->MarkDynamic();
    mesh->MarkAttributesChanged();
    // BuildSheet has run the first refraction pass; hand its coordinates on.
    if (isRefractionChanged) mesh->uv = uvs;

    if (applyInitialForces) {
        for (int n = 0; n < 60; ++n) {
            const Vector3 push(0, 0, Random::Range(-0.2f, 0.2f));
            const int cx = Random::Range(3, xmax - 3);
            const int cy = Random::Range(3, ymax - 3);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy;
                    // Lattices narrower than 7 points leave the draw range empty (Range gives 3).
                    if (x < 0 || y < 0 || x >= xmax || y >= ymax) continue;
                    vecData[vi(x, y)].velocity += push / (std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1);
                }
        }
    }
    transform()->localRotation = Quaternion::identity();
    SetUpTexture();
}

void GameManager::SetUpTexture() {
    auto* renderer = GetComponent<MeshRenderer>();
    if (!renderer || !renderer->sharedMaterial()) return;
    std::shared_ptr<Material> material = renderer->material();
    std::shared_ptr<Texture2D> main = material->mainTexture();
    if (!main) return;
    std::shared_ptr<Texture2D> readable = TextureToReadable(*main);
    readableTexture_ = TextureToReadable(*main);
    if (!readable || !readableTexture_) return;
    reusablePixels = readable->GetPixels();
    defaultHSVs = GetPixelHSVs(reusablePixels);
    material->SetMainTexture(readableTexture_);
    defaultTextureHue = currentTextureHue = GetAverageHue(readableTexture_->GetPixels());
    if (overrideTextureHue) ChangeTextureHueSaturation(textureOverrideColor);
}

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
    if (!ChangeArrayHueSaturation(reusablePixels, h, saturation, value)) return;
    readableTexture_->SetPixels(reusablePixels);
    readableTexture_->Apply();
    currentTextureHue = h;
}

void GameManager::DisableFingers() { Input::MarkFingersStartedOverUi(); }

void GameManager::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) BackToMainMenu();
    targetSlimeMoveAudioVol = 0;
    if (RenderSettings::ambientLight() != ambientLightColor) RenderSettings::SetAmbientLight(ambientLightColor);
    AudioSource* audio = audioSlimeMove.get();
    if (audio && !audio->isPlaying()) audio->Play();
    // Without a sheet (no level could be loaded) only the panel and the sound carry on.
    if (built()) ResetFixedFlags();

    if (audio) {
        const Vector3 source = audio->transform()->position();
        const Vector3 toward = Vector3::LerpUnclamped(source, transform()->position(), 0.1f);
        soundTarget_ = Vector2(toward.x, toward.y);
    }
    FingerPass();
    FadeInFadeOutPanel();
    if (audio) {
        Transform* t = audio->transform();
        const Vector3 p = t->position();
        t->SetPosition(
            Vector3(LerpUnclamped(p.x, soundTarget_.x, 0.3f), LerpUnclamped(p.y, soundTarget_.y, 0.3f), p.z));
    }

    if (built()) {
        StepPhysics();
        UpdateChildSlimes();
        RecalcNormals();
    }
    if (audio) audio->volume = targetSlimeMoveAudioVol + (audio->volume - targetSlimeMoveAudioVol) * 0.8f;
    EasePhysicsSpeed(Time::deltaTime());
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
        targetSlimeMoveAudioVol = std::min(1.0f, std::max(targetSlimeMoveAudioVol, 3 * delta.magnitude()));
        soundTarget_ = Vector2(current.x, current.y);
        PressFinger(finger, last, current);
    }
}

void GameManager::FadeInFadeOutPanel() {
    FadeGroup* fade = _downPanelCanvas.get();
    if (!fade) return;
    if (Time::time() - lastFingerTouchTime > 0.3f) {
        fade->alpha = std::min(1.0f, fade->alpha + 0.1f);
        fade->interactable = true;
    } else {
        fade->alpha = std::max(0.0f, fade->alpha - 0.1f);
        fade->interactable = false;
    }
}

void GameManager::RecalcNormals() {
    if (!built() || !mesh) return;
    ComputeNormals();
    mesh->vertices = *newPos;
    mesh->normals = normals;
    mesh->MarkPositionsChanged();
    CalculateRefractions();
}

void GameManager::CalculateRefractions() {
    if (!UpdateRefractionUvs() || !mesh) return;
    mesh->uv = uvs;
    mesh->MarkAttributesChanged();
}

bool GameManager::DumpState(DumpWriter& out) const {
    out.Set("points", built() ? pointCount() : 0);
    out.Set("centreDepth", CentreDepth());
    out.Set("maxDepth", MaxDepth());
    out.Set("borderMaxOffset", BorderMaxOffset());
    out.Set("fixedCount", FixedCount());
    out.Set("physicsSpeed", currentPhysicsSpeed);
    return true;
}

}  // namespace gloop
