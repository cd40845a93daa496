// WAV parsing and the play clock of audio sources; the backend turns them into sound.
#include "platform/engine/audio.h"

#include <cmath>

#include "platform/engine/scene.h"

namespace gloop {

namespace {
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(const std::vector<uint8_t>& bytes, const std::string& name) {
    const size_t size = bytes.size();
    if (size < 12 || !Tag(bytes.data(), "RIFF") || !Tag(bytes.data() + 8, "WAVE")) return nullptr;

    bool haveFormat = false;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    // Walk the chunks; unknown ones (LIST, fact, cue) are skipped. Sizes are checked against
    // what is left so a lying header cannot read past the end.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t chunkSize = ReadU32(chunk + 4);
        const size_t bodyPos = pos + 8;
        const size_t available = size - bodyPos;
        if (Tag(chunk, "fmt ")) {
            if (chunkSize < 16 || chunkSize > available) return nullptr;
            const uint8_t* f = chunk + 8;
            uint16_t format = ReadU16(f);
            channels = ReadU16(f + 2);
            rate = ReadU32(f + 4);
            blockAlign = ReadU16(f + 12);
            bits = ReadU16(f + 14);
            if (format == kFormatExtensible) {
                // The sub-format GUID starts with the plain format code.
                if (chunkSize < 40 || ReadU16(f + 24) != kFormatPcm) return nullptr;
            } else if (format != kFormatPcm) {
                return nullptr;
            }
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            // Writers that stream sometimes leave the size too large; keep the frames that
            // are really there.
            data = bytes.data() + bodyPos;
            dataSize = std::min(chunkSize, available);
            break;
        }
        if (chunkSize > available) break;
        pos = bodyPos + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat || !data) return nullptr;
    // Mono and stereo only: that is what the players can hand to the sound device.
    if (channels < 1 || channels > 2 || rate < 1 || rate > 384000) return nullptr;
    if ((bits != 8 && bits != 16) || blockAlign != channels * (bits / 8)) return nullptr;

    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->frequency = static_cast<int>(rate);
    clip->channels = channels;
    const size_t frames = dataSize / blockAlign;
    const size_t count = frames * channels;
    clip->samples.resize(count);
    if (bits == 8) {
        // 8-bit WAV is unsigned with 128 as silence.
        for (size_t i = 0; i < count; ++i) clip->samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
    } else {
        for (size_t i = 0; i < count; ++i) clip->samples[i] = static_cast<int16_t>(ReadU16(data + i * 2));
    }
    return clip;
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    position_ = 0;
    ++playSerial_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    position_ = 0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c || c->length() <= 0) return;
    oneShots_.push_back({std::move(c), volumeScale, 0.0f});
}

void AudioSource::Advance(float dt) {
    if (!(dt > 0)) return;
    // A clip plays faster with a higher pitch; a negative pitch plays it backwards, which
    // takes just as long.
    const float step = dt * std::fabs(pitch);
    if (playing_ && !paused_) {
        const float length = clip ? clip->length() : 0.0f;
        position_ += step;
        if (length <= 0) {
            playing_ = false;
            position_ = 0;
        } else if (position_ >= length) {
            if (loop) {
                position_ = std::fmod(position_, length);
            } else {
                playing_ = false;
                position_ = 0;
            }
        }
    }
    if (paused_) return;
    size_t kept = 0;
    for (size_t i = 0; i < oneShots_.size(); ++i) {
        OneShot& s = oneShots_[i];
        s.position += step;
        if (s.position < s.clip->length()) oneShots_[kept++] = std::move(s);
    }
    oneShots_.resize(kept);
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::ReadFields(const Fields& f) {
    f.GetAsset("clip", clip);
    f.Get("loop", loop);
    f.Get("volume", volume);
    f.Get("pitch", pitch);
    f.Get("mute", mute);
    f.Get("playOnAwake", playOnAwake);
    volume = Clamp01(volume);
}

void AudioSource::DumpFields(DumpWriter& out) const {
    out.Set("clip", clip ? clip->name : std::string());
    out.Set("isPlaying", playing_);
    out.Set("loop", loop);
    out.Set("volume", volume);
    out.Set("mute", mute);
    out.Set("time", position_);
}

namespace AudioListener {
namespace {
float masterVolume = 1.0f;
}
float volume() { return masterVolume; }
void SetVolume(float v) { masterVolume = std::isfinite(v) ? Clamp01(v) : masterVolume; }
}  // namespace AudioListener

}  // namespace gloop
