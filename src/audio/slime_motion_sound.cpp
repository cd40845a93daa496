/*
 * Turns the slime's movement into sound and vibration once per frame, in LateUpdate. ReadSlime
 * yields one speed and a touched flag; the speed is mapped to 0..1 and eased into level_, which
 * sets the loop's volume and pitch and then, in Pulse, the length of a vibration. The loop is only
 * shaped here, not started. SlimeTouchEvents watches the same touched state and sends messages
 * when it changes, which lets a scene start and stop that loop.
 */
#include "audio/slime_motion_sound.h"

#include <cmath>

#include "audio/sound_components.h"
#include "audio/sound_player.h"
#include "deform/mesh_deformer.h"
#include "lattice/game_manager.h"
#include "platform/engine/audio.h"
#include "platform/engine/device.h"
#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

namespace {
bool LatticeTouched() {
    for (const Finger& f : Input::fingers())
        if (f.down() && GameManager::IsTouchingSlime(f)) return true;
    return false;
}
}  // namespace

// --- SlimeMotionSound -----------------------------------------------------------------------

void SlimeMotionSound::ReadFields(const Fields& f) {
    f.GetRef("deformer", deformer);
    f.GetRef("lattice", lattice);
    f.Get("stillSpeed", stillSpeed);
    f.Get("fastSpeed", fastSpeed);
    f.Get("quietVolume", quietVolume);
    f.Get("loudVolume", loudVolume);
    f.Get("calmPitch", calmPitch);
    f.Get("fastPitch", fastPitch);
    f.Get("easeTime", easeTime);
    f.Get("pulseLevel", pulseLevel);
    f.Get("pulseInterval", pulseInterval);
    f.Get("pulseShortestMs", pulseShortestMs);
    f.Get("pulseLongestMs", pulseLongestMs);
}

// A deformer wins over the lattice when both exist, and the lattice counts only once its sheet is
// built. On false the outputs are left as the caller set them.
bool SlimeMotionSound::ReadSlime(float& signal, bool& touched) {
    MeshDeformer* d = deformer ? deformer.get() : MeshDeformer::Instance;
    if (d) {
        signal = d->MeanFreeSpeed();
        touched = d->MeshTouched();
        return true;
    }
    GameManager* g = lattice ? lattice.get() : GameManager::Instance;
    if (g && g->sheet.built()) {
        signal = g->sheet.MeanPointSpeed();
        touched = LatticeTouched();
        return true;
    }
    return false;
}

void SlimeMotionSound::LateUpdate() {
    float signal = 0;
    bool touched = false;
    if (!ReadSlime(signal, touched)) signal = 0;
    // A NaN let into level_ would stay there, since each new level is computed from the last one.
    movement_ = std::isfinite(signal) ? signal : 0.0f;
    const float span = fastSpeed - stillSpeed;
    // With the defaults a movement of 0.36 gives (0.36 - 0.02) / 0.68 = 0.5. A span of zero or
    // less cannot be divided by, so the level becomes a switch at stillSpeed.
    const float target = span > 0 ? Clamp01((movement_ - stillSpeed) / span) : (movement_ > stillSpeed ? 1.0f : 0.0f);
    // An exponential ease on real time: the level never jumps, whatever the frame rate,
    // and a still finger lets it settle back to the quiet loop.
    const float dt = Time::unscaledDeltaTime();
    // At 60 frames a second and easeTime 0.15, k is about 0.105. An easeTime of zero or less jumps
    // straight to the target.
    const float k = easeTime > 0 ? 1.0f - std::exp(-dt / easeTime) : 1.0f;
    level_ += (target - level_) * k;

    SoundPlayer* player = SoundPlayer::Instance;
    // The playing test comes first because the setters would add a source where there is none.
    if (player && player->loopPlaying()) {
        player->SetLoopVolume(Lerp(quietVolume, loudVolume, level_));
        player->SetLoopPitch(Lerp(calmPitch, fastPitch, level_));
    }
    Pulse(touched);
}

void SlimeMotionSound::Pulse(bool touched) {
    if (!touched || level_ < pulseLevel) return;
    Vibrator* motor = Device::vibrator();
    if (!motor || !motor->available()) return;
    // The sound toggle silences the whole toy, vibration included; "haptics" only this.
    if (AudioListener::volume() <= 0 || !HapticsToggle::StoredIsOn()) return;
    const float now = Time::realtimeSinceStartup();
    if (now - lastPulse_ < pulseInterval) return;
    lastPulse_ = now;
    // Level 0.72 with pulseLevel 0.3 gives 0.42 / 0.7 = 0.6, so 8 + 0.6 * 17 = 18.2, rounded to 18
    // ms.
    const float over = pulseLevel < 1 ? Clamp01((level_ - pulseLevel) / (1 - pulseLevel)) : 1.0f;
    motor->Pulse(static_cast<int>(
        std::lround(Lerp(static_cast<float>(pulseShortestMs), static_cast<float>(pulseLongestMs), over))));
    ++pulses_;
}

void SlimeMotionSound::DumpFields(DumpWriter& out) const {
    out.Set("movement", movement_);
    out.Set("level", level_);
    out.Set("pulses", pulses_);
}

// --- SlimeTouchEvents -----------------------------------------------------------------------

void SlimeTouchEvents::ReadFields(const Fields& f) {
    f.GetRef("deformer", deformer);
    ReadUiMessages(f, "onTouchStart", onTouchStart);
    ReadUiMessages(f, "onTouchEnd", onTouchEnd);
}

void SlimeTouchEvents::LateUpdate() {
    MeshDeformer* d = deformer ? deformer.get() : MeshDeformer::Instance;
    const bool now = d && d->MeshTouched();
    // Only a change gets past here, so a held finger sends nothing more. A deformer that
    // disappears during a touch counts as a release.
    if (now == touched_) return;
    touched_ = now;
    SendUiMessages(now ? onTouchStart : onTouchEnd, gameObject());
}

void SlimeTouchEvents::DumpFields(DumpWriter& out) const { out.Set("touched", touched_); }

}  // namespace gloop
