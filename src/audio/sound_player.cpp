/*
 * Plays the game's clips through two players, each reachable by its Instance, on a common base.
 * Awake loads the sounds folder into a map by clip name, and play requests are checked against it,
 * so a clip whose name is not in the folder is refused with a warning. Loops run on one shared
 * source, on a child object per postfix, or on the shared source after a countdown in Update.
 * SoundPlayer gives each one-shot a child object of its own, while AudioPlayer sends them all
 * through one source.
 */
#include "audio/sound_player.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

// Null until a player's Awake and again after its OnDestroy, so callers test before use.
SoundPlayer* SoundPlayer::Instance = nullptr;
AudioPlayer* AudioPlayer::Instance = nullptr;

namespace {
const char* const kNoClip = "Audioclip not attached to script";
const char* const kUnknownClip = "Can't find audioclip with name : ";
}  // namespace

// --- shared part ------------------------------------------------------------------------------

void SoundPlayerBase::ReadFields(const Fields& f) {
    f.GetRef("oneShotSoundsSource", oneShotSoundsSource);
    f.GetRef("loopSoundSource", loopSoundSource);
    f.GetRefs("sources", sources);
}

void SoundPlayerBase::Awake() { GetAllSounds(); }

// Until this has run, lookups fail and warn. A second call would add no clip already in the map
// and would warn about each of them.
void SoundPlayerBase::GetAllSounds() {
    auto clips = Resources::LoadAll<AudioClip>(kSoundsFolder);
    if (clips.empty()) {
        Log::Warning("Can't find sounds in dir _assets/Resources/Sounds_!");
        return;
    }
    for (auto& clip : clips) {
        if (!clip) continue;
        // One folder cannot hold two files of one name and extension; a second extension
        // of the same name is the authoring error, and the first one loaded stays.
        if (!sounds.emplace(clip->name, clip).second)
            Log::Warning("Two sounds are named " + clip->name + "; the first one is kept");
    }
}

std::shared_ptr<AudioClip> SoundPlayerBase::FindSound(const std::string& name) const {
    auto it = sounds.find(name);
    return it == sounds.end() ? nullptr : it->second;
}

// The lookup goes by name, so the result is the map's clip, which may be another object than the
// one passed in. Null means the warning is already logged and the caller can simply return.
std::shared_ptr<AudioClip> SoundPlayerBase::CheckedClip(const std::shared_ptr<AudioClip>& clip) const {
    if (!clip) {
        Log::Warning(kNoClip);
        return nullptr;
    }
    auto found = FindSound(clip->name);
    if (!found) Log::Warning(kUnknownClip + clip->name);
    return found;
}

std::shared_ptr<AudioClip> SoundPlayerBase::ClipNamed(const std::string& name) const {
    if (name.empty()) {
        Log::Warning(kNoClip);
        return nullptr;
    }
    auto found = FindSound(name);
    if (!found) Log::Warning(kUnknownClip + name);
    return found;
}

AudioSource* SoundPlayerBase::EnsureSource(Ref<AudioSource>& source) {
    if (!source) {
        // A player authored without its source still plays, from its own object.
        AudioSource* made = gameObject()->AddComponent<AudioSource>();
        // Written back through the reference, so the next call finds this source instead of adding
        // another.
        source = made;
    }
    return source.get();
}

// The delay is looked at first, then the postfix, and only a call with neither reaches the shared
// source at once. A new delayed request replaces one still waiting, as there is a single
// countdown.
void SoundPlayerBase::PlayLoopSound(const std::shared_ptr<AudioClip>& clip, float delay, const std::string& postfix) {
    auto found = CheckedClip(clip);
    if (!found) return;
    if (delay != 0) {
        delayedLoopPlay = delay;
        delayedLoopClip = clip;
        canStop = true;
        return;
    }
    if (!postfix.empty()) {
        CreateLoopObject(clip, postfix);
        return;
    }
    AudioSource* source = EnsureSource(loopSoundSource);
    if (source->isPlaying()) return;  // the running loop, whatever its clip, keeps playing
    source->clip = found;
    source->loop = true;
    source->Play();
}

void SoundPlayerBase::CreateLoopObject(const std::shared_ptr<AudioClip>& clip, const std::string& postfix) {
    auto found = CheckedClip(clip);
    if (!found) return;
    auto it = loopObjectsList.find(postfix);
    // An entry blocks its name only while its object exists; a stale one is overwritten below.
    if (it != loopObjectsList.end() && it->second) {
        // A second loop under a name that is playing is a caller's mistake; the first one
        // keeps its name (and stays stoppable) instead of being orphaned.
        Log::Warning("A loop named " + postfix + " is already playing");
        return;
    }
    GameObject* go = GameObject::Create("LoopSoundObject_" + postfix);
    go->transform()->SetParent(transform(), false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = found;
    source->loop = true;
    source->Play();
    loopObjectsList[postfix] = go;
}

// An empty postfix stops the shared loop and cancels a waiting delayed one, leaving named loops
// running. A postfix stops just that named loop.
void SoundPlayerBase::StopLoopSound(const std::string& postfix) {
    if (postfix.empty()) {
        if (AudioSource* source = loopSoundSource.get()) {
            source->Stop();
            source->loop = false;
            source->clip = nullptr;
        }
        if (canStop) StopDelayedSound();
        return;
    }
    auto it = loopObjectsList.find(postfix);
    if (it == loopObjectsList.end()) return;
    if (GameObject* go = it->second.get()) Destroy(go);
    // Erasing the entry frees the name, so a loop with the same postfix can be started again.
    loopObjectsList.erase(it);
}

void SoundPlayerBase::StopDelayedSound() {
    canStop = false;
    delayedLoopPlay = 0;
    delayedLoopClip = nullptr;
}

// Reaches only the sources listed in the scene's "sources" field, not the child objects made here
// for named loops and one-shots.
void SoundPlayerBase::MuteSounds(bool flag) {
    for (auto& s : sources)
        if (AudioSource* source = s.get()) source->mute = flag;
}

// Sets the shared loop only; named loops keep their pitch, unlike their volume. NaN and infinity
// are ignored.
void SoundPlayerBase::SetLoopPitch(float value) {
    if (!std::isfinite(value)) return;
    EnsureSource(loopSoundSource)->pitch = value;
}

void SoundPlayerBase::SetLoopVolume(float value) {
    if (!std::isfinite(value)) return;
    // Clamped after the finite test: 1.5 becomes 1 and -0.2 becomes 0, and the same value goes to
    // the named loops that exist now.
    value = Clamp01(value);
    EnsureSource(loopSoundSource)->volume = value;
    for (auto& [name, go] : loopObjectsList)
        if (GameObject* o = go.get())
            if (auto* source = o->GetComponent<AudioSource>()) source->volume = value;
}

// Named loops do not count, so SlimeMotionSound leaves the volume alone while only those play.
bool SoundPlayerBase::loopPlaying() const {
    const AudioSource* source = loopSoundSource.get();
    return source && source->isPlaying();
}

void SoundPlayerBase::Update() {
    // Written as a negated comparison so that a NaN delay is turned away too.
    if (!(delayedLoopPlay > 0) || !canStop) return;
    // A delay of 0.05 at 0.02 per frame runs 0.03, 0.01, -0.01 and fires on the third update. This
    // is game time, so a stopped game clock holds the countdown.
    delayedLoopPlay -= Time::deltaTime();
    if (delayedLoopPlay > 0) return;
    delayedLoopPlay = 0;
    // The clip is checked again now: a delayed loop whose clip is gone warns when it fires.
    PlayLoopSound(delayedLoopClip, 0, "");
}

void SoundPlayerBase::NoteOneShot(const std::string& name) {
    // The oldest name makes room for the new one, which keeps the log at kMaxLoggedOneShots
    // entries at most.
    if (oneShotsPlayed_.size() >= kMaxLoggedOneShots) oneShotsPlayed_.erase(oneShotsPlayed_.begin());
    oneShotsPlayed_.push_back(name);
}

// Handles the messages both players share; they deal with PlaySound themselves and pass the rest
// here. False means the name is unknown.
bool SoundPlayerBase::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "MuteSounds") MuteSounds(arg.AsInt() != 0);
    else if (name == "SetLoopPitch") SetLoopPitch(arg.AsFloat());
    else if (name == "SetLoopVolume") SetLoopVolume(arg.AsFloat());
    else if (name == "StopDelayedSound") StopDelayedSound();
    else if (name == "StopLoopSound") StopLoopSound(arg.s);
    else if (name == "PlayLoopSound") {
        if (auto clip = ClipNamed(arg.s)) PlayLoopSound(clip);
    } else return false;
    return true;
}

bool SoundPlayerBase::DumpState(DumpWriter& out) const {
    const AudioSource* loop = loopSoundSource.get();
    out.Set("isOn", AudioListener::volume() > 0);
    out.Set("loopPlaying", loopPlaying());
    out.Set("loopClip", loop && loop->clip ? loop->clip->name : std::string());
    // Without a source the dump reports volume and pitch as 1.
    out.Set("loopVolume", loop ? loop->volume : 1.0f);
    out.Set("loopPitch", loop ? loop->pitch : 1.0f);
    std::vector<std::string> named;
    for (auto& [n, go] : loopObjectsList)
        if (go) named.push_back(n);
    out.json()["namedLoops"] = named;
    out.json()["oneShots"] = oneShotsPlayed_;
    out.Set("delayedLoopPlay", delayedLoopPlay);
    out.Set("soundCount", static_cast<int>(sounds.size()));
    return true;
}

void SoundPlayerBase::DumpFields(DumpWriter& out) const {
    out.Set("delayedLoopPlay", delayedLoopPlay);
    out.Set("delayedLoopClip", delayedLoopClip ? delayedLoopClip->name : std::string());
    out.Set("canStop", canStop);
    out.Set("soundCount", static_cast<int>(sounds.size()));
}

// --- SoundPlayer ------------------------------------------------------------------------------

void SoundPlayer::Awake() {
    Instance = this;
    SoundPlayerBase::Awake();
}

void SoundPlayer::OnDestroy() {
    // If a later player has taken over Instance, destroying the earlier one must not clear it.
    if (Instance == this) Instance = nullptr;
}

// Each call makes its own object, so quick repeats overlap instead of cutting each other off.
void SoundPlayer::PlaySound(const std::shared_ptr<AudioClip>& clip) {
    if (!CheckedClip(clip)) return;
    CreateOneShotObject(clip, clip->name);
}

void SoundPlayer::CreateOneShotObject(const std::shared_ptr<AudioClip>& clip, const std::string& postfix) {
    if (!clip) {
        Log::Warning(kNoClip);
        return;
    }
    GameObject* go = GameObject::Create("OneShotObject_" + postfix);
    go->transform()->SetParent(transform(), false);
    auto* source = go->AddComponent<AudioSource>();
    source->clip = clip;
    source->loop = false;
    source->Play();
    NoteOneShot(clip->name);
    // Sources keep real time, so the object goes after the clip's length in real seconds
    // (a stopped game clock would otherwise keep it for good).
    Ref<GameObject> object = go;
    // The first step waits out the clip, the second destroys the object. It is held by Ref because
    // it may already be gone when the wait ends, and get() then gives null.
    StartRoutine(this, Steps({[length = clip->length()] { return Wait::RealSeconds(length); },
                              [object] {
                                  if (GameObject* o = object.get()) Destroy(o);
                                  return Wait::Done();
                              }}));
}

bool SoundPlayer::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "PlaySound") {
        if (auto clip = ClipNamed(arg.s)) PlaySound(clip);
        // Counts as handled even when the clip was not found; ClipNamed has logged that.
        return true;
    }
    return SoundPlayerBase::OnMessage(name, arg);
}

// --- AudioPlayer ------------------------------------------------------------------------------

void AudioPlayer::Awake() {
    Instance = this;
    SoundPlayerBase::Awake();
}

void AudioPlayer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AudioPlayer::PlaySound(const std::shared_ptr<AudioClip>& clip) {
    auto found = CheckedClip(clip);
    if (!found) return;
    AudioSource* source = EnsureSource(oneShotSoundsSource);
    // A request is dropped while the source is busy, either with its own clip or with earlier
    // one-shots, so sounds requested by clip never pile up.
    if (source->isPlaying() || !source->oneShots().empty()) return;
    source->PlayOneShot(found);
    NoteOneShot(found->name);
}

// No busy test here, unlike the overload taking a clip: calls by name overlap on the one source.
// Messages take this path.
void AudioPlayer::PlaySound(const std::string& clipName) {
    auto found = ClipNamed(clipName);
    if (!found) return;
    EnsureSource(oneShotSoundsSource)->PlayOneShot(found);
    NoteOneShot(found->name);
}

bool AudioPlayer::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "PlaySound") {
        PlaySound(arg.s);
        return true;
    }
    return SoundPlayerBase::OnMessage(name, arg);
}

}  // namespace gloop
