// Small components between scene events and the sound players: the sound and haptics
// toggles, the menu slime's squelch, trigger sounds and the slime sound buttons.
#pragma once

#include <memory>
#include <set>

#include "platform/engine/audio.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Button;
class Image;

/// The sound toggle: mutes or unmutes the whole game through the master volume and
/// remembers the choice. Sound off also silences the vibration pulses.
class SoundVolumeController : public Behaviour {
public:
    static constexpr const char* kIsOnKey = "SoundVolumeController_isOn";

    bool isOn = true;
    Ref<Image> spr;
    Ref<Button> btn;
    std::shared_ptr<Sprite> spriteOn;
    std::shared_ptr<Sprite> spriteOff;
    Ref<Button> btnSounds;  ///< usable only while sound is on; optional

    void OnClick();
    void PublicOnClick() { OnClick(); }
    /// Master volume, toggle pictures and btnSounds from isOn.
    void Apply();

    void ReadFields(const Fields& f) override;
    void Awake() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

/// The vibration toggle, on its own beside the sound toggle, stored under "haptics".
class HapticsToggle : public Behaviour {
public:
    static constexpr const char* kIsOnKey = "haptics";
    /// The stored setting (on unless switched off).
    static bool StoredIsOn();

    bool isOn = true;
    Ref<Image> spr;
    std::shared_ptr<Sprite> spriteOn;
    std::shared_ptr<Sprite> spriteOff;

    void OnClick();
    void Apply();

    void ReadFields(const Fields& f) override;
    void Awake() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

/// The menu slime's squelch, bound to the start and end of a touch on it.
class Menu_SlimeSound : public Behaviour {
public:
    std::shared_ptr<AudioClip> slimeSound;

    void Touch();
    void DontTuch();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

/// Plays `sound` on SoundPlayer when an object tagged "Player" with a collider enters this
/// object's trigger box. The engine has no trigger events, so the component watches for
/// itself: an object enters when its position comes inside the box.
class PlaySoundOnTrigger : public Behaviour {
public:
    static constexpr const char* kPlayerTag = "Player";
    std::shared_ptr<AudioClip> sound;

    /// What an entering collider does; public so that other trigger sources can call it.
    void OnTriggerEnter(const GameObject& other);

    void ReadFields(const Fields& f) override;
    void Update() override;
    void DumpFields(DumpWriter& out) const override;

private:
    std::set<uint64_t> inside_;  // slot and generation of the objects inside last frame
    int entered_ = 0;
};

/// A slime sound button. The play controller's ChangeSlimeSound changes nothing, so the
/// click only passes NUM on to `playController` when a scene names one.
class BtnSlimeSound : public Behaviour {
public:
    int NUM = 0;
    Ref<GameObject> playController;  ///< gets "ChangeSlimeSound" with NUM; optional
    Ref<GameObject> activeLook;      ///< shown while the button's tab is active; optional

    void OnClick();
    void SetActiveSoundIcon(bool _isActive);

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    void DumpFields(DumpWriter& out) const override;
};

}  // namespace gloop
