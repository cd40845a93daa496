// OpenAL voices mirroring AudioSource state: one voice per source for its clip, pooled voices
// for one-shots, one buffer per clip.
#include "platform/backends/al/al_audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/time.h"

namespace gloop::al {

namespace {

// The weak pointer lets a clip die while its samples are cached here; its expiry is what tells
// Update to delete the buffer.
struct Buffer {
    std::weak_ptr<AudioClip> clip;
    ALuint id = 0;
};

// Remembers what was last started, serial and clip, so that Update restarts a voice only when one
// of them changes. The owner reference guards against a new source at a dead one's address.
struct Voice {
    Ref<AudioSource> owner;
    ALuint source = 0;
    uint32_t serial = 0;
    const AudioClip* clip = nullptr;
    bool seen = false;
};

float GainOf(const AudioSource& src, float scale = 1.0f) {
    return src.mute ? 0.0f : std::max(0.0f, src.volume * scale);
}

// OpenAL has no backwards play; a negative pitch keeps its speed.
float PitchOf(const AudioSource& src) { return std::max(0.01f, std::fabs(src.pitch)); }

}  // namespace

struct AlAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<const AudioClip*, Buffer> buffers;
    std::unordered_map<const AudioSource*, Voice> voices;
    std::vector<ALuint> oneShotsPlaying;
    std::vector<ALuint> idle;
    bool suspended = false;
    int started = 0;

    // Uploads a clip's samples on first use and returns the cached buffer afterwards. The map is
    // keyed by address, so the weak pointer is compared too: a new entry, or a new clip at a freed
    // address, fails the test and is uploaded.
    ALuint BufferFor(const std::shared_ptr<AudioClip>& clip) {
        Buffer& b = buffers[clip.get()];
        if (b.clip.lock() != clip) {
            if (b.id) alDeleteBuffers(1, &b.id);
            b = Buffer{};
            b.clip = clip;
            alGenBuffers(1, &b.id);
            ALenum format = clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            // The size is in bytes: 1000 samples of 16 bits make 2000.
            alBufferData(b.id, format, clip->samples.data(),
                         static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->frequency);
        }
        return b.id;
    }

    ALuint Take() {
        ALuint s;
        if (!idle.empty()) {
            s = idle.back();
            idle.pop_back();
        } else {
            alGenSources(1, &s);
        }
        // Relative to the listener and left at the default position, the source sits at the
        // listener itself, so distance and panning don't alter the sound.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        return s;
    }

    void Give(ALuint s) {
        alSourceStop(s);
        // Detaching matters: OpenAL refuses to delete a buffer that is still attached to a source.
        alSourcei(s, AL_BUFFER, 0);
        idle.push_back(s);
    }
};

AlAudio::AlAudio() : impl_(std::make_unique<Impl>()) {}
AlAudio::~AlAudio() { Close(); }

bool AlAudio::Open() {
    Impl& s = *impl_;
    // A second call while open changes nothing. On failure below, everything is undone and device
    // is null again, which is the mark the other methods test.
    if (s.device) return true;
    s.device = alcOpenDevice(nullptr);
    if (!s.device) {
        Log::Info("Audio: no sound device; playing silently");
        return false;
    }
    s.context = alcCreateContext(s.device, nullptr);
    if (!s.context || !alcMakeContextCurrent(s.context)) {
        Log::Info("Audio: the sound device would not start; playing silently");
        if (s.context) alcDestroyContext(s.context);
        alcCloseDevice(s.device);
        s.context = nullptr;
        s.device = nullptr;
        return false;
    }
    return true;
}

void AlAudio::Close() {
    Impl& s = *impl_;
    if (!s.device) return;
    // Sources go before buffers, since a buffer in use can't be deleted, and both go before the
    // context that owns them.
    for (auto& [k, v] : s.voices) alDeleteSources(1, &v.source);
    for (ALuint id : s.oneShotsPlaying) alDeleteSources(1, &id);
    for (ALuint id : s.idle) alDeleteSources(1, &id);
    for (auto& [k, b] : s.buffers) alDeleteBuffers(1, &b.id);
    s.voices.clear();
    s.oneShotsPlaying.clear();
    s.idle.clear();
    s.buffers.clear();
    // The context is released as the current one before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
}

bool AlAudio::open() const { return impl_->device != nullptr; }
int AlAudio::voicesStarted() const { return impl_->started; }

void AlAudio::SetSuspended(bool suspended) {
    impl_->suspended = suspended;
    // Applied at once as well as stored, because Update may not run again while hidden; the stored
    // flag keeps later updates silent.
    if (open()) alListenerf(AL_GAIN, suspended ? 0.0f : AudioListener::volume());
}

// Works by mark and sweep: voices are marked unseen, each living source found marks its own and
// brings it up to date, and the voices left unmarked are then returned to the pool. Finished
// one-shots and buffers of dead clips follow.
void AlAudio::Update() {
    Impl& s = *impl_;
    if (!s.device) return;
    alListenerf(AL_GAIN, s.suspended ? 0.0f : AudioListener::volume());
    for (auto& [k, v] : s.voices) v.seen = false;

    Engine::ForEachObject([&](GameObject& go) {
        for (auto& c : go.components()) {
            auto* src = dynamic_cast<AudioSource*>(c.get());
            if (!src || !src->alive()) continue;
            const bool audible = go.activeInHierarchy() && src->enabled();
            Voice& v = s.voices[src];
            if (v.owner.get() != src) {  // new source, or a dead one's address reused
                if (v.source) s.Give(v.source);
                v = Voice{};
                v.owner = src;
                v.source = s.Take();
            }
            v.seen = true;
            alSourcef(v.source, AL_GAIN, GainOf(*src));
            alSourcef(v.source, AL_PITCH, PitchOf(*src));
            alSourcei(v.source, AL_LOOPING, src->loop ? AL_TRUE : AL_FALSE);
            if (audible && src->isPlaying() && src->clip) {
                // The serial catches the same clip being played again, the clip pointer a swap
                // during play.
                if (v.serial != src->playSerial() || v.clip != src->clip.get()) {
                    alSourceStop(v.source);
                    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(s.BufferFor(src->clip)));
                    // Starts where the source already is, so a voice that was cut off while its
                    // object was inactive resumes in step.
                    alSourcef(v.source, AL_SEC_OFFSET, src->time());
                    alSourcePlay(v.source);
                    v.serial = src->playSerial();
                    v.clip = src->clip.get();
                    ++s.started;
                }
            } else {
                ALint state = AL_STOPPED;
                alGetSourcei(v.source, AL_SOURCE_STATE, &state);
                if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(v.source);
                // Forgetting the clip forces a fresh start once the source is audible and playing
                // again, even with an unchanged serial.
                v.clip = nullptr;
                v.serial = src->playSerial();
            }

            // A one-shot is new when it has advanced by exactly this frame's step: older ones
            // have at least two steps behind them.
            const float step = Time::unscaledDeltaTime() * std::fabs(src->pitch);
            // With no step a position can't tell a new shot from an old one, so none are started.
            if (!audible || step <= 0) continue;
            for (const auto& shot : src->oneShots()) {
                // With a step of 0.016 a new shot stands at 0.016 and passes; one from the frame
                // before stands at 0.032 and is skipped. The factor 1.001 absorbs rounding.
                if (!shot.clip || shot.position > step * 1.001f) continue;
                ALuint id = s.Take();
                alSourcei(id, AL_BUFFER, static_cast<ALint>(s.BufferFor(shot.clip)));
                // Gain and pitch are fixed here for the shot's whole life; later frames only check
                // whether it has ended.
                alSourcef(id, AL_GAIN, GainOf(*src, shot.volume));
                alSourcef(id, AL_PITCH, PitchOf(*src));
                alSourcei(id, AL_LOOPING, AL_FALSE);
                alSourcePlay(id);
                s.oneShotsPlaying.push_back(id);
                ++s.started;
            }
        }
    });

    for (auto it = s.voices.begin(); it != s.voices.end();) {
        if (!it->second.seen) {
            s.Give(it->second.source);
            it = s.voices.erase(it);
        } else {
            ++it;
        }
    }
    for (size_t i = 0; i < s.oneShotsPlaying.size();) {
        ALint state = AL_STOPPED;
        alGetSourcei(s.oneShotsPlaying[i], AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            s.Give(s.oneShotsPlaying[i]);
            // The last entry fills the gap, so i stays put to examine it next.
            s.oneShotsPlaying[i] = s.oneShotsPlaying.back();
            s.oneShotsPlaying.pop_back();
        } else {
            ++i;
        }
    }
    // Runs last, after the sweeps above have detached buffers from the sources they returned.
    for (auto it = s.buffers.begin(); it != s.buffers.end();) {
        if (it->second.clip.expired()) {
            alDeleteBuffers(1, &it->second.id);
            it = s.buffers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace gloop::al
