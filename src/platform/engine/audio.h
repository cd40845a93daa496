// Sound clips and sources. The backend plays them; headless they only keep time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/object.h"

namespace gloop {

class AudioClip {
public:
    std::string name;
    int frequency = 44100;
    int channels = 1;
    std::vector<int16_t> samples;  ///< interleaved
    float length() const {
        return frequency > 0 && channels > 0 ? static_cast<float>(samples.size()) / (frequency * channels) : 0.0f;
    }
    /// Parses a PCM WAV (8 or 16 bit); nullptr if the bytes are not one.
    static std::shared_ptr<AudioClip> FromWav(const std::vector<uint8_t>& bytes, const std::string& name);
};

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool mute = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    void Pause() { paused_ = true; }
    void UnPause() { paused_ = false; }
    void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
    bool isPlaying() const { return playing_; }
    /// Seconds into the clip.
    float time() const { return position_; }

    /// One-shots still sounding: the backend mixes them; they end on their own.
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volume;
        float position;
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    /// Bumped by Play so a backend restarts its voice.
    uint32_t playSerial() const { return playSerial_; }

    /// Advances the play position by real seconds (called by the engine each frame).
    void Advance(float dt);

    void Awake() override;
    void OnDisable() override { Stop(); }
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0;
    uint32_t playSerial_ = 0;
    std::vector<OneShot> oneShots_;
};

namespace AudioListener {
/// Master volume 0..1.
float volume();
void SetVolume(float v);
}  // namespace AudioListener

}  // namespace gloop
