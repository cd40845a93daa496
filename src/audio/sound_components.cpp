/*
 * Connects scene messages and stored settings to the audio layer. Clicks and touches arrive by
 * name through OnMessage; the two toggles flip isOn, write it to Store and apply it, and read it
 * back in Awake. The sound components hand their clip to SoundPlayer and skip the sound when there
 * is no player. PlaySoundOnTrigger needs no message: it polls the world in Update and compares the
 * result with the previous frame's.
 */
#include "audio/sound_components.h"

#include <cmath>

#include "audio/sound_player.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop {

// --- SoundVolumeController ----------------------------------------------------------------

void SoundVolumeController::ReadFields(const Fields& f) {
    f.GetRef("spr", spr);
    f.GetRef("btn", btn);
    f.GetAsset("spriteOn", spriteOn);
    f.GetAsset("spriteOff", spriteOff);
    f.GetRef("btnSounds", btnSounds);
}

void SoundVolumeController::Awake() {
    // A missing key reads as 1, so sound starts on. Apply must follow even when nothing changed,
    // because the master volume has to be brought in line with the stored choice.
    isOn = Store::GetInt(kIsOnKey, 1) == 1;
    Apply();
}

void SoundVolumeController::OnClick() {
    isOn = !isOn;
    Store::SetInt(kIsOnKey, isOn ? 1 : 0);
    Apply();
}

void SoundVolumeController::Apply() {
    // The players keep playing at master volume 0, so switching back on is heard at once.
    AudioListener::SetVolume(isOn ? 1.0f : 0.0f);
    const auto& picture = isOn ? spriteOn : spriteOff;
    if (Image* image = spr.get()) image->sprite = picture;
    if (Button* button = btn.get()) button->SetNormalSprite(picture);
    // With sound off the sound picker cannot be clicked, as its choice would not be heard.
    if (Button* button = btnSounds.get()) button->interactable = isOn;
}

bool SoundVolumeController::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick" && name != "PublicOnClick") return false;
    OnClick();
    return true;
}

void SoundVolumeController::DumpFields(DumpWriter& out) const { out.Set("isOn", isOn); }

// --- HapticsToggle -------------------------------------------------------------------------

bool HapticsToggle::StoredIsOn() { return Store::GetInt(kIsOnKey, 1) != 0; }

void HapticsToggle::ReadFields(const Fields& f) {
    f.GetRef("spr", spr);
    f.GetAsset("spriteOn", spriteOn);
    f.GetAsset("spriteOff", spriteOff);
}

void HapticsToggle::Awake() {
    isOn = StoredIsOn();
    Apply();
}

// The write to Store is what takes effect: SlimeMotionSound asks StoredIsOn before a pulse and
// never looks at this object. Apply only changes the picture.
void HapticsToggle::OnClick() {
    isOn = !isOn;
    Store::SetInt(kIsOnKey, isOn ? 1 : 0);
    Apply();
}

void HapticsToggle::Apply() {
    if (Image* image = spr.get()) image->sprite = isOn ? spriteOn : spriteOff;
}

bool HapticsToggle::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

void HapticsToggle::DumpFields(DumpWriter& out) const { out.Set("isOn", isOn); }

// --- Menu_SlimeSound ------------------------------------------------------------------------

void Menu_SlimeSound::ReadFields(const Fields& f) { f.GetAsset("slimeSound", slimeSound); }

// Delay 0 and an empty postfix choose the player's shared loop source. A second Touch while that
// source plays changes nothing, and DontTuch stops it through the same empty postfix.
void Menu_SlimeSound::Touch() {
    if (SoundPlayer* player = SoundPlayer::Instance) player->PlayLoopSound(slimeSound, 0, "");
}

void Menu_SlimeSound::DontTuch() {
    if (SoundPlayer* player = SoundPlayer::Instance) player->StopLoopSound("");
}

void Menu_SlimeSound::DumpFields(DumpWriter& out) const {
    out.Set("slimeSound", slimeSound ? slimeSound->name : std::string());
}

bool Menu_SlimeSound::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "Touch") Touch();
    else if (name == "DontTuch") DontTuch();
    else return false;
    return true;
}

// --- PlaySoundOnTrigger ---------------------------------------------------------------------

void PlaySoundOnTrigger::ReadFields(const Fields& f) { f.GetAsset("sound", sound); }

// The tag is tested here as well as in Update because other callers may pass any object. The entry
// is counted even if no sound can be played.
void PlaySoundOnTrigger::OnTriggerEnter(const GameObject& other) {
    if (other.tag != kPlayerTag) return;
    ++entered_;
    if (SoundPlayer* player = SoundPlayer::Instance) player->PlaySound(sound);
}

void PlaySoundOnTrigger::Update() {
    const BoxCollider* box = GetComponent<BoxCollider>();
    if (!box || !box->isTrigger || !box->enabled()) {
        // Forgetting everyone means that an object still inside when the box is enabled again
        // counts as entering anew.
        inside_.clear();
        return;
    }
    const Transform* self = transform();
    const Vector3 half = box->size * 0.5f;
    std::set<uint64_t> now;
    Engine::ForEachObject([&](GameObject& go) {
        if (&go == gameObject() || go.tag != kPlayerTag || !go.activeInHierarchy()) return;
        const Collider* collider = go.GetComponent<Collider>();
        if (!collider || !collider->enabled()) return;
        // The position is brought into the trigger's local space, so the box's own rotation and
        // scale are respected. A size of 2 around centre 0 accepts -1 to 1 on that axis, edges
        // included. Only the object's position is tested, not the extent of its collider.
        const Vector3 p = self->InverseTransformPoint(go.transform()->position()) - box->center;
        if (std::fabs(p.x) > half.x || std::fabs(p.y) > half.y || std::fabs(p.z) > half.z) return;
        // Slot in the high half, generation in the low: slot 3, generation 2 gives 0x300000002. An
        // object that takes over a slot under a new generation therefore counts as a new arrival.
        const uint64_t id = (static_cast<uint64_t>(go.slot()) << 32) | go.generation();
        now.insert(id);
        // Tested against last frame's set, so an object that stays inside triggers once.
        if (!inside_.count(id)) OnTriggerEnter(go);
    });
    // Objects that left, were deactivated or lost their collider are absent from the new set, so
    // they can trigger again on return.
    inside_.swap(now);
}

void PlaySoundOnTrigger::DumpFields(DumpWriter& out) const {
    out.Set("sound", sound ? sound->name : std::string());
    out.Set("entered", entered_);
}

// --- BtnSlimeSound --------------------------------------------------------------------------

void BtnSlimeSound::ReadFields(const Fields& f) {
    f.Get("NUM", NUM);
    f.GetRef("playController", playController);
    f.GetRef("activeLook", activeLook);
}

void BtnSlimeSound::OnClick() {
    if (GameObject* controller = playController.get()) controller->SendMessage("ChangeSlimeSound", NUM);
}

void BtnSlimeSound::SetActiveSoundIcon(bool _isActive) {
    if (GameObject* look = activeLook.get()) look->SetActive(_isActive);
}

void BtnSlimeSound::DumpFields(DumpWriter& out) const {
    out.Set("NUM", NUM);
    out.Set("active", activeLook && activeLook->activeSelf());
}

// Unknown names return false, and SetActiveSoundIcon takes any non-zero number as true.
bool BtnSlimeSound::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "OnClick") OnClick();
    else if (name == "SetActiveSoundIcon") SetActiveSoundIcon(arg.AsInt() != 0);
    else return false;
    return true;
}

}  // namespace gloop
