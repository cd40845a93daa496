// The sound players and the small sound components: loops (default, named, delayed),
// one-shots of both players, muting, the sound and haptics toggles, trigger sounds.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "audio/register.h"
#include "audio/sound_components.h"
#include "audio/sound_player.h"
#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

using json = nlohmann::json;

// Tests build their objects from JSON or by hand; the component types are registered in SetUp
// because BuildObject finds them by their type names.
class SoundTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterUiComponents();
        RegisterAudioComponents();
    }
    // One object carries both the source and the player. The path "/Sound" makes that source the
    // default loop and also the only entry of `sources`, the list that muting works on.
    SoundPlayer* MakeSoundPlayer() {
        BuildObject(json::parse(R"({"name": "Sound", "components": [{"type": "AudioSource"},
            {"type": "SoundPlayer", "loopSoundSource": "/Sound", "sources": ["/Sound"]}]})"),
                    nullptr);
        return SoundPlayer::Instance;
    }
    // The loop and the one-shots get a source each, the latter on the child "Shots", so a test can
    // count one-shots apart from the loop. The fields are wired in code after the player is added.
    AudioPlayer* MakeAudioPlayer() {
        BuildObject(json::parse(R"({"name": "Audio", "components": [{"type": "AudioSource"}],
            "children": [{"name": "Shots", "components": [{"type": "AudioSource"}]}]})"),
                    nullptr);
        auto* player = FindByPath("/Audio")->AddComponent<AudioPlayer>();
        player->loopSoundSource = FindByPath("/Audio")->GetComponent<AudioSource>();
        player->oneShotSoundsSource = FindByPath("/Audio/Shots")->GetComponent<AudioSource>();
        return player;
    }
    static std::shared_ptr<AudioClip> Clip(const char* name) {
        return Resources::Load<AudioClip>(std::string("Sounds/") + name);
    }
    // A clip that is not null and has samples, but whose name is absent from the Sounds folder. It
    // gets past the null check and fails at the look-up by name.
    static std::shared_ptr<AudioClip> Stranger() {
        auto c = std::make_shared<AudioClip>();
        c->name = "notInTheFolder";
        c->samples.assign(4410, 0);
        return c;
    }
    // Compares the whole text, so a changed word or punctuation mark in a warning makes the
    // caller's expectation fail.
    static bool Warned(const std::string& text) {
        for (auto& w : Log::Warnings())
            if (w == text) return true;
        return false;
    }
};

TEST_F(SoundTest, EveryClipOfTheFolderIsLoadedByName) {
    SoundPlayer* player = MakeSoundPlayer();
    // Measured against the folder's own listing, so adding a clip needs no change here.
    EXPECT_EQ(player->sounds.size(), Resources::LoadAll<AudioClip>("Sounds").size());
    ASSERT_NE(player->FindSound("capture"), nullptr);
    EXPECT_EQ(player->FindSound("capture")->name, "capture");
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(SoundTest, AnEmptySoundFolderIsAWarningAndThePlayerCarriesOn) {
    EngineConfig config;
    config.assetsRoot = testing::TempDir();  // no Sounds folder there
    // Starts the engine a second time on a folder without sounds, replacing the one from SetUp.
    // The player has to be made after this, since it loads its clips while it is being built.
    Engine::Init(std::move(config));
    // Leaves only what the player itself logs for the check below.
    Log::Clear();
    SoundPlayer* player = MakeSoundPlayer();
    EXPECT_TRUE(player->sounds.empty());
    EXPECT_TRUE(Warned("Can't find sounds in dir _assets/Resources/Sounds_!"));
    player->PlayLoopSound(Stranger());
    EXPECT_FALSE(player->loopPlaying());
}

TEST_F(SoundTest, MissingOrUnknownClipsAreWarningsAndNothingPlays) {
    SoundPlayer* player = MakeSoundPlayer();
    // A null clip and an unknown name have separate warnings; both must return before any source
    // is started.
    player->PlayLoopSound(nullptr);
    EXPECT_TRUE(Warned("Audioclip not attached to script"));
    player->PlayLoopSound(Stranger());
    player->PlaySound(Stranger());
    EXPECT_TRUE(Warned("Can't find audioclip with name : notInTheFolder"));
    EXPECT_FALSE(player->loopPlaying());
    EXPECT_TRUE(player->oneShotsPlayed().empty());
}

TEST_F(SoundTest, TouchingAgainWhileTheLoopPlaysDoesNotRestartIt) {
    SoundPlayer* player = MakeSoundPlayer();
    AudioSource* loop = player->loopSoundSource.get();
    player->PlayLoopSound(Clip("squelchWet"));
    ASSERT_TRUE(player->loopPlaying());
    EXPECT_TRUE(loop->loop);
    Engine::Frames(30);
    // The serial and the play position together reveal a restart. No frame runs between reading
    // them and comparing, so the position must be equal, not merely close.
    const uint32_t serial = loop->playSerial();
    const float at = loop->time();
    player->PlayLoopSound(Clip("squelchThick"));  // whatever its clip, the running loop stays
    EXPECT_EQ(loop->playSerial(), serial);
    EXPECT_EQ(loop->clip->name, "squelchWet");
    EXPECT_FLOAT_EQ(loop->time(), at);

    // The empty name means the default loop. Stopping also drops the clip and the loop flag, so
    // the source is left as if it had never been used.
    player->StopLoopSound("");
    EXPECT_FALSE(player->loopPlaying());
    EXPECT_FALSE(loop->loop);
    EXPECT_EQ(loop->clip, nullptr);
}

TEST_F(SoundTest, ADelayedLoopStartsWhenItsGameTimeRunsOutAndAStopCancelsIt) {
    SoundPlayer* player = MakeSoundPlayer();
    player->PlayLoopSound(Clip("squelchWet"), 1.0f);
    // At 60 frames a second 0.5 s is 30 frames: after 29 the loop must still be silent, and after
    // 31 it must play, which leaves one frame for rounding. The clip's name then shows which
    // request survived.
    player->PlayLoopSound(Clip("squelchAiry"), 0.5f);  // replaces the pending one
    EXPECT_TRUE(player->canStop);
    Engine::Frames(29);
    EXPECT_FALSE(player->loopPlaying());
    Engine::Frames(2);
    ASSERT_TRUE(player->loopPlaying());
    EXPECT_EQ(player->loopSoundSource->clip->name, "squelchAiry");
    // Zero means that nothing is pending any more.
    EXPECT_EQ(player->delayedLoopPlay, 0);
    EXPECT_TRUE(player->canStop) << "stays set until the next stop";

    player->StopLoopSound("");
    player->PlayLoopSound(Clip("squelchWet"), 0.2f);
    player->StopLoopSound("");  // an empty name also cancels the pending loop
    EXPECT_FALSE(player->canStop);
    EXPECT_EQ(player->delayedLoopClip, nullptr);
    player->PlayLoopSound(Clip("squelchWet"), 0.2f);
    // Cancels only the pending start. The 30 frames that follow last 0.5 s, well beyond the 0.2 s
    // delay, so a start that had survived would be heard.
    player->StopDelayedSound();
    Engine::Frames(30);
    EXPECT_FALSE(player->loopPlaying());
}

TEST_F(SoundTest, ADelayedLoopWhoseClipIsMissingWarnsWhenItFires) {
    SoundPlayer* player = MakeSoundPlayer();
    // The pending state is set by hand through its three fields, so the look-up under test is the
    // one made when the time runs out. Three frames are 0.05 s, before the 0.1 s; eight are 0.13
    // s, after it.
    player->delayedLoopClip = Stranger();
    player->delayedLoopPlay = 0.1f;
    player->canStop = true;
    Engine::Frames(3);
    EXPECT_TRUE(Log::Warnings().empty());
    Engine::Frames(5);
    EXPECT_TRUE(Warned("Can't find audioclip with name : notInTheFolder"));
    EXPECT_FALSE(player->loopPlaying());
}

TEST_F(SoundTest, NamedLoopsLiveOnChildObjectsUntilStoppedByName) {
    SoundPlayer* player = MakeSoundPlayer();
    // A third argument gives the loop its own child object, called LoopSoundObject_ plus the name,
    // and leaves the default source alone.
    player->PlayLoopSound(Clip("squelchSticky"), 0, "rain");
    GameObject* child = FindByPath("/Sound/LoopSoundObject_rain");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->GetComponent<AudioSource>()->isPlaying());
    EXPECT_TRUE(child->GetComponent<AudioSource>()->loop);
    EXPECT_FALSE(player->loopPlaying()) << "the default loop is another one";

    // The name is the key, not the clip: a second request under a playing name is dropped and does
    // not swap the sound.
    player->PlayLoopSound(Clip("squelchWet"), 0, "rain");  // a name already playing
    EXPECT_EQ(player->loopObjectsList.size(), 1u);
    EXPECT_EQ(child->GetComponent<AudioSource>()->clip->name, "squelchSticky");

    player->StopLoopSound("wind");  // not playing: nothing
    EXPECT_EQ(player->loopObjectsList.size(), 1u);
    player->StopLoopSound("rain");
    // A frame passes before the look-up so that the removal of the child can take effect.
    Engine::Frames(1);
    EXPECT_EQ(FindByPath("/Sound/LoopSoundObject_rain"), nullptr);
    EXPECT_TRUE(player->loopObjectsList.empty());
}

TEST_F(SoundTest, LoopVolumeReachesEveryLoopAndPitchOnlyTheDefaultOne) {
    SoundPlayer* player = MakeSoundPlayer();
    player->PlayLoopSound(Clip("squelchWet"));
    player->PlayLoopSound(Clip("squelchAiry"), 0, "air");
    // Sent as messages by method name, so renaming either method would break senders without a
    // compile error.
    FindByPath("/Sound")->SendMessage("SetLoopVolume", 0.4f);
    FindByPath("/Sound")->SendMessage("SetLoopPitch", 1.1f);
    auto* named = FindByPath("/Sound/LoopSoundObject_air")->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(player->loopSoundSource->volume, 0.4f);
    EXPECT_FLOAT_EQ(named->volume, 0.4f);
    EXPECT_FLOAT_EQ(player->loopSoundSource->pitch, 1.1f);
    EXPECT_FLOAT_EQ(named->pitch, 1.0f);
    // The named loop's source was created later and is not in `sources`, which holds just "/Sound"
    // here.
    FindByPath("/Sound")->SendMessage("MuteSounds", 1);
    EXPECT_TRUE(player->loopSoundSource->mute);
    EXPECT_FALSE(named->mute) << "only the listed sources are muted";
}

TEST_F(SoundTest, SoundPlayerOneShotsOverlapOnTemporaryObjectsGoneAfterTheClip) {
    SoundPlayer* player = MakeSoundPlayer();
    player->PlaySound(Clip("coin"));
    // The same clip twice in one frame must give two children, each with its own source, instead
    // of cutting off the first.
    player->PlaySound(Clip("coin"));
    int playing = 0;
    for (Transform* t : FindByPath("/Sound")->transform()->children()) {
        EXPECT_EQ(t->gameObject()->name, "OneShotObject_coin");
        // isPlaying() adds 1 or 0, so the sum is the number of sources heard at once.
        playing += t->gameObject()->GetComponent<AudioSource>()->isPlaying();
    }
    EXPECT_EQ(playing, 2);
    EXPECT_EQ(player->oneShotsPlayed(), (std::vector<std::string>{"coin", "coin"}));

    // The objects go after the clip's length in real time, even with the game clock stopped.
    Time::SetTimeScale(0);
    // Rounded up to whole frames with two to spare: a clip of 0.31 s would be 18.6 frames, so 19 +
    // 2 = 21.
    const int frames = static_cast<int>(std::ceil(Clip("coin")->length() * 60)) + 2;
    Engine::Frames(frames);
    EXPECT_EQ(FindByPath("/Sound")->transform()->childCount(), 0);
}

TEST_F(SoundTest, AudioPlayerByClipWaitsForItsSourceButByNameAlwaysPlays) {
    AudioPlayer* player = MakeAudioPlayer();
    AudioSource* shots = player->oneShotSoundsSource.get();
    // The overload taking a clip does nothing while the source is busy; the one taking a name
    // skips that check and lets the sounds overlap.
    player->PlaySound(Clip("button"));
    player->PlaySound(Clip("coin"));  // busy: ignored
    EXPECT_EQ(shots->oneShots().size(), 1u);
    player->PlaySound(std::string("capture"));
    EXPECT_EQ(shots->oneShots().size(), 2u);
    // An empty name counts as no clip at all, while "nope" is looked up and not found, hence two
    // different warnings.
    player->PlaySound(std::string(""));
    player->PlaySound(std::string("nope"));
    EXPECT_TRUE(Warned("Audioclip not attached to script"));
    EXPECT_TRUE(Warned("Can't find audioclip with name : nope"));
    // Only sounds that really started are recorded: the refused coin and both bad names are
    // missing.
    EXPECT_EQ(player->oneShotsPlayed(), (std::vector<std::string>{"button", "capture"}));
    Engine::Frames(30);  // both have ended
    player->PlaySound(Clip("coin"));
    // The count is 1 and not 3, because shots that have ended leave the list.
    EXPECT_EQ(shots->oneShots().size(), 1u);
}

TEST_F(SoundTest, TheSoundToggleSetsTheMasterVolumeAndRemembersIt) {
    SoundPlayer* player = MakeSoundPlayer();
    player->PlayLoopSound(Clip("squelchWet"));
    GameObject* other = GameObject::Create("Other");
    Button* otherButton = other->AddComponent<Button>();
    // The toggle draws on its own Image and listens to its own Button, while btnSounds points at
    // the button of "/Other", which is enabled and disabled along with the sound.
    BuildObject(json::parse(R"({"name": "Toggle", "components": [{"type": "Image"}, {"type": "Button"},
        {"type": "SoundVolumeController", "spr": "/Toggle", "btn": "/Toggle", "spriteOn": "UI/Shop/sound_on",
         "spriteOff": "UI/Shop/sound_off", "btnSounds": "/Other"}],
        "children": []})"),
                nullptr);
    auto* toggle = FindByPath("/Toggle")->GetComponent<SoundVolumeController>();
    EXPECT_TRUE(toggle->isOn);
    EXPECT_EQ(AudioListener::volume(), 1.0f);

    FindByPath("/Toggle")->SendMessage("OnClick");
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // The fallback of -1 tells a key that was never written from a stored 0.
    EXPECT_EQ(Store::GetInt(SoundVolumeController::kIsOnKey, -1), 0);
    EXPECT_EQ(FindByPath("/Toggle")->GetComponent<Image>()->sprite, toggle->spriteOff);
    EXPECT_FALSE(otherButton->interactable);
    EXPECT_TRUE(player->loopPlaying()) << "muted sound keeps playing at volume 0";

    // A second entry point that flips the same state, so it undoes the OnClick above.
    FindByPath("/Toggle")->SendMessage("PublicOnClick");
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "and is heard again at once";
    EXPECT_EQ(Store::GetInt(SoundVolumeController::kIsOnKey, -1), 1);
    EXPECT_TRUE(otherButton->interactable);

    // A stored "off" silences the game as soon as a toggle wakes.
    Store::SetInt(SoundVolumeController::kIsOnKey, 0);
    // No frame is run: adding the component is enough for the stored value to reach the master
    // volume.
    GameObject::Create("Second")->AddComponent<SoundVolumeController>();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

TEST_F(SoundTest, TheHapticsSettingIsStoredOnItsOwn) {
    // With nothing stored yet the answer must be on, so a new player gets vibration without
    // touching the setting.
    EXPECT_TRUE(HapticsToggle::StoredIsOn()) << "on unless switched off";
    auto* toggle = GameObject::Create("Haptics")->AddComponent<HapticsToggle>();
    toggle->OnClick();
    EXPECT_FALSE(HapticsToggle::StoredIsOn());
    EXPECT_EQ(Store::GetInt(HapticsToggle::kIsOnKey, -1), 0);
    // Sound and haptics have separate keys; switching one off must not reach the other.
    EXPECT_EQ(AudioListener::volume(), 1.0f) << "sound stays on";
    // A new toggle takes its state from the store as it is added, so the setting outlives the
    // object that changed it.
    EXPECT_FALSE(GameObject::Create("Again")->AddComponent<HapticsToggle>()->isOn);
}

TEST_F(SoundTest, TheMenuSlimeSquelchesWhileTouched) {
    SoundPlayer* player = MakeSoundPlayer();
    auto* menu = GameObject::Create("MenuSlime")->AddComponent<Menu_SlimeSound>();
    menu->slimeSound = Clip("squelchThick");
    menu->gameObject()->SendMessage("Touch");
    EXPECT_TRUE(player->loopPlaying());
    EXPECT_EQ(player->loopSoundSource->clip->name, "squelchThick");
    // The handler is found by this exact string, so its spelling has to match the method's.
    menu->gameObject()->SendMessage("DontTuch");
    EXPECT_FALSE(player->loopPlaying());
}

TEST_F(SoundTest, ATriggerSoundPlaysOnceEachTimeAPlayerColliderEnters) {
    SoundPlayer* player = MakeSoundPlayer();
    BuildObject(json::parse(R"({"name": "Gate", "position": [0, 0, 0], "components": [
        {"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
        {"type": "PlaySoundOnTrigger", "sound": "Sounds/trigger"}]})"),
                nullptr);
    GameObject* ball = GameObject::Create("Ball");
    // The tag decides whether an entry counts; both objects have the same kind of collider.
    ball->tag = "Player";
    ball->AddComponent<BoxCollider>();
    GameObject* stone = GameObject::Create("Stone");  // untagged
    stone->AddComponent<BoxCollider>();
    // The gate reaches 1 unit from its centre, so at 5 the ball is clear of it. The two frames
    // here register it as outside, which makes the next move an entry.
    ball->transform()->SetPosition({5, 0, 0});
    Engine::Frames(2);
    ball->transform()->SetPosition({0.5f, 0, 0});
    Engine::Frames(5);  // staying inside plays nothing more
    EXPECT_EQ(player->oneShotsPlayed(), std::vector<std::string>{"trigger"});
    // One frame outside is enough to arm the gate again; the return at height 0.9 is within its
    // half size of 1 and gives the second sound.
    ball->transform()->SetPosition({5, 0, 0});
    Engine::Frames(1);
    ball->transform()->SetPosition({0, 0.9f, 0});
    Engine::Frames(1);
    EXPECT_EQ(player->oneShotsPlayed().size(), 2u);
}

}  // namespace
}  // namespace gloop
