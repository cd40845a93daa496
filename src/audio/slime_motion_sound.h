// Sound that follows the hands: the squelch loop's volume and pitch, and short vibration
// pulses, driven by how fast the fingers move the slime. Without this component the loop
// plays at the volume and pitch it was given.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/object.h"
#include "platform/ui/widgets.h"

namespace gloop {

class GameManager;
class MeshDeformer;

/// Reads the slime's movement each frame (the deformer's MeanFreeSpeed, or the lattice's
/// MeanPointSpeed) and eases a level 0..1 toward where it lies between stillSpeed and
/// fastSpeed. While SoundPlayer's default loop plays, its volume goes from quietVolume (a
/// still finger) to loudVolume and its pitch from calmPitch to fastPitch (a fast knead).
/// While the slime is touched and the level is past pulseLevel, the device vibrates in
/// short pulses, at most one per pulseInterval, unless sound or "haptics" is switched off.
class SlimeMotionSound : public Behaviour {
public:
    Ref<MeshDeformer> deformer;  ///< default: MeshDeformer::Instance
    Ref<GameManager> lattice;    ///< used when there is no deformer; default GameManager::Instance
    float stillSpeed = 0.02f;    ///< signal at and below which the level is 0
    float fastSpeed = 0.7f;      ///< signal at and above which the level is 1
    float quietVolume = 0.3f;
    float loudVolume = 1.0f;
    float calmPitch = 1.0f;
    float fastPitch = 1.12f;
    float easeTime = 0.15f;       ///< seconds for the level to close 63 % of a step
    float pulseLevel = 0.3f;      ///< level from which pulses start
    float pulseInterval = 0.12f;  ///< seconds between pulses, at least
    int pulseShortestMs = 8;      ///< at pulseLevel
    int pulseLongestMs = 25;      ///< at level 1

    float movement() const { return movement_; }
    float level() const { return level_; }
    int pulses() const { return pulses_; }

    void ReadFields(const Fields& f) override;
    /// After the deformer's late step, which moves the vertices this frame.
    void LateUpdate() override;
    int ExecutionOrder() const override { return 100; }
    void DumpFields(DumpWriter& out) const override;

private:
    bool ReadSlime(float& signal, bool& touched);
    void Pulse(bool touched);

    float movement_ = 0;
    float level_ = 0;
    int pulses_ = 0;
    float lastPulse_ = -1e9f;
};

/// Sends onTouchStart when a finger starts holding the slime and onTouchEnd when the last
/// one lets go; scenes bind Menu_SlimeSound's Touch and DontTuch to them.
class SlimeTouchEvents : public Behaviour {
public:
    Ref<MeshDeformer> deformer;  ///< default: MeshDeformer::Instance
    std::vector<UiMessage> onTouchStart;
    std::vector<UiMessage> onTouchEnd;

    bool touched() const { return touched_; }

    void ReadFields(const Fields& f) override;
    void LateUpdate() override;
    int ExecutionOrder() const override { return 100; }
    void DumpFields(DumpWriter& out) const override;

private:
    bool touched_ = false;
};

}  // namespace gloop
