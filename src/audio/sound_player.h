// The sound players: every clip under "Sounds" loaded once by name, one-shot sounds, the
// default loop, named loops and a delayed loop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/object.h"

namespace gloop {

/// What SoundPlayer and AudioPlayer share; they differ only in how one-shots play.
class SoundPlayerBase : public Behaviour {
public:
    static constexpr const char* kSoundsFolder = "Sounds";

    Ref<AudioSource> oneShotSoundsSource;   ///< AudioPlayer's one-shots
    Ref<AudioSource> loopSoundSource;       ///< the default (unnamed) loop
    std::vector<Ref<AudioSource>> sources;  ///< what MuteSounds mutes
    std::map<std::string, std::shared_ptr<AudioClip>> sounds;
    float delayedLoopPlay = 0;  ///< seconds until the delayed default loop starts; 0 = none
    std::shared_ptr<AudioClip> delayedLoopClip;
    bool canStop = false;  ///< a delayed loop is pending
    std::map<std::string, Ref<GameObject>> loopObjectsList;

    /// The default loop when postfix is empty, a named loop otherwise; delayed when delay
    /// is not 0.
    void PlayLoopSound(const std::shared_ptr<AudioClip>& clip, float delay = 0, const std::string& postfix = "");
    /// Empty postfix: the default loop (and a pending delayed loop); else that named loop.
    void StopLoopSound(const std::string& postfix = "");
    void CreateLoopObject(const std::shared_ptr<AudioClip>& clip, const std::string& postfix);
    virtual void PlaySound(const std::shared_ptr<AudioClip>& clip) = 0;
    void GetAllSounds();
    void MuteSounds(bool flag);
    void SetLoopPitch(float value);
    /// The default loop and every named loop.
    void SetLoopVolume(float value);
    void StopDelayedSound();

    /// The clip under `name` in `sounds`, or nullptr.
    std::shared_ptr<AudioClip> FindSound(const std::string& name) const;
    bool loopPlaying() const;
    /// Names of the one-shots played so far, oldest first (the last kMaxLoggedOneShots).
    const std::vector<std::string>& oneShotsPlayed() const { return oneShotsPlayed_; }
    static constexpr size_t kMaxLoggedOneShots = 64;

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Update() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;
    void DumpFields(DumpWriter& out) const override;

protected:
    /// The two warnings every request with a clip can give; the clip from `sounds`, or null.
    std::shared_ptr<AudioClip> CheckedClip(const std::shared_ptr<AudioClip>& clip) const;
    /// A clip named by a message: the same warnings for an empty or unknown name.
    std::shared_ptr<AudioClip> ClipNamed(const std::string& name) const;
    void NoteOneShot(const std::string& name);
    /// Default loop source made on the player's object when the scene gave none.
    AudioSource* EnsureSource(Ref<AudioSource>& source);

private:
    std::vector<std::string> oneShotsPlayed_;
};

class SoundPlayer : public SoundPlayerBase {
public:
    static SoundPlayer* Instance;

    /// On a temporary child "OneShotObject_" + the clip's name, gone when the clip ends;
    /// any number may overlap.
    void PlaySound(const std::shared_ptr<AudioClip>& clip) override;
    void CreateOneShotObject(const std::shared_ptr<AudioClip>& clip, const std::string& postfix);

    void Awake() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

class AudioPlayer : public SoundPlayerBase {
public:
    static AudioPlayer* Instance;

    /// Ignored while the one-shot source plays anything.
    void PlaySound(const std::shared_ptr<AudioClip>& clip) override;
    /// Always plays, over whatever the one-shot source plays.
    void PlaySound(const std::string& clipName);

    void Awake() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
