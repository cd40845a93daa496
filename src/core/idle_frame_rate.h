// Battery care: a game left alone with nothing moving draws fewer frames.
#pragma once

#include "platform/engine/object.h"

namespace gloop {

/// After kIdleSeconds of real time without a finger, pointer or key, and once the slime (the
/// deformer's or the lattice's) has been still for kStillSeconds, the target frame rate drops
/// to kIdleFrameRate; the next touch brings back the rate that was set before. The splash
/// makes it on an object that lives across scene changes, so it watches the whole game.
class IdleFrameRate : public Behaviour {
public:
    static IdleFrameRate* Instance;
    static constexpr float kIdleSeconds = 30.0f;
    static constexpr float kStillSeconds = 1.0f;
    static constexpr int kIdleFrameRate = 20;
    /// Mean vertex or point speed below which the slime counts as still (mesh units per second).
    static constexpr float kStillSpeed = 0.02f;
    static constexpr const char* kObjectName = "IdleFrameRate";

    bool idle = false;
    float secondsSinceInput = 0;
    float secondsSinceMotion = 0;

    /// The instance, made on a kept object when there is none.
    static IdleFrameRate* Ensure();

    void Awake() override;
    void OnDestroy() override;
    /// First in the frame, so a touch restores the rate before anything else runs.
    int ExecutionOrder() const override { return -6000; }
    void Update() override;
    bool DumpState(DumpWriter& out) const override;
    void DumpFields(DumpWriter& out) const override;

private:
    void Wake();
    double lastInput_ = 0;
    double lastMotion_ = 0;
    int activeRate_ = -1;  // the target frame rate to go back to
};

}  // namespace gloop
