/*
 * Lowers the target frame rate once input and slime motion have both stopped, and restores it on
 * the next input. Each Update moves two timestamps forward from the input state and the slime's
 * speed, then compares their ages with the limits. Only the object that Awake stored in Instance
 * does this work.
 */
#include "core/idle_frame_rate.h"

#include <cmath>

#include "deform/mesh_deformer.h"
#include "lattice/game_manager.h"
#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

IdleFrameRate* IdleFrameRate::Instance = nullptr;

namespace {

bool AnyInput() {
    for (const Finger& f : Input::fingers())
        if (f.down() || f.phase == TouchPhase::Ended) return true;
    const Pointer& p = Input::pointer();
    if (p.any()) return true;
    for (KeyCode k : {KeyCode::Escape, KeyCode::Space, KeyCode::Left, KeyCode::Right, KeyCode::Up, KeyCode::Down,
                      KeyCode::Tab, KeyCode::Return})
        if (Input::GetKey(k) || Input::GetKeyDown(k)) return true;
    return false;
}

float SlimeSpeed() {
    float speed = 0;
    if (MeshDeformer* d = MeshDeformer::Instance; d && d->isActiveAndEnabled()) speed = d->MeanFreeSpeed();
    // fmax returns the other operand when one is NaN, so a NaN from the deformer does not hide the
    // sheet's speed. A result that is still not finite becomes 0, which counts as still.
    if (GameManager* g = GameManager::Instance; g && g->sheet.built())
        speed = std::fmax(speed, g->sheet.MeanPointSpeed());
    return std::isfinite(speed) ? speed : 0.0f;
}

}  // namespace

IdleFrameRate* IdleFrameRate::Ensure() {
    if (Instance && Instance->alive()) return Instance;
    GameObject* go = GameObject::Create(kObjectName);
    KeepAcrossSceneLoads(go);
    return go->AddComponent<IdleFrameRate>();
}

void IdleFrameRate::Awake() {
    // A second copy leaves a live Instance in place, and its own Update then returns at once.
    if (Instance && Instance != this && Instance->alive()) return;
    Instance = this;
    lastInput_ = lastMotion_ = Time::unscaledTime();
}

void IdleFrameRate::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void IdleFrameRate::Wake() {
    idle = false;
    Application::SetTargetFrameRate(activeRate_);
}

void IdleFrameRate::Update() {
    if (Instance != this) return;
    const double now = Time::unscaledTime();
    if (AnyInput()) {
        lastInput_ = now;
        if (idle) Wake();
    }
    if (SlimeSpeed() > kStillSpeed) lastMotion_ = now;
    secondsSinceInput = static_cast<float>(now - lastInput_);
    secondsSinceMotion = static_cast<float>(now - lastMotion_);
    // With the last input at 100 s and motion until 140 s, idling starts at about 141 s. Motion
    // alone does not end it, since only the input branch calls Wake.
    if (!idle && secondsSinceInput >= kIdleSeconds && secondsSinceMotion >= kStillSeconds) {
        idle = true;
        // Saved before the idle rate replaces it, because Wake restores this value.
        activeRate_ = Application::targetFrameRate();
        Application::SetTargetFrameRate(kIdleFrameRate);
    } else if (!idle) {
        activeRate_ = Application::targetFrameRate();  // scenes may set their own (the level scene's 60)
    }
}

bool IdleFrameRate::DumpState(DumpWriter& out) const {
    out.Set("idle", idle);
    out.Set("secondsSinceInput", secondsSinceInput);
    out.Set("secondsSinceMotion", secondsSinceMotion);
    out.Set("targetFrameRate", Application::targetFrameRate());
    return true;
}

void IdleFrameRate::DumpFields(DumpWriter& out) const {
    out.Set("idle", idle);
    out.Set("secondsSinceInput", secondsSinceInput);
}

}  // namespace gloop
