// OpenAL voices follow the audio sources: OpenAL Soft's null driver plays into nothing, so
// this runs on machines without a sound card.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/engine_fixture.h"
#include "platform/backends/al/al_audio.h"
#include "platform/engine/audio.h"

namespace gloop::al {
namespace {

// Plays sources in a small world and counts the voices the OpenAL side has started, without
// listening to any sound. Each Frame steps the engine and then lets audio_ compare the sources
// with its voices, so a Play or Stop takes effect at the next Frame. The counter only grows in
// these checks, which is why they compare it with an earlier value or a running total.
class AlAudioTest : public test::EngineTest {
protected:
    void SetUp() override {
        // Both variables must be set before the first OpenAL call, since the library reads them
        // when it initialises.
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ALSOFT_LOGLEVEL", "0", 1);
        test::EngineTest::SetUp();
        if (!audio_.Open()) GTEST_SKIP() << "OpenAL has no null driver here";
        clip_ = std::make_shared<AudioClip>();
        clip_->samples.assign(44100, 0);  // one second of silence
        source_ = GameObject::Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        // Also reached after a skipped SetUp, so Close has to cope with an Open that returned
        // false.
        audio_.Close();
        test::EngineTest::TearDown();
    }
    void Frame() {
        Engine::Frames(1);
        audio_.Update();
    }
    AlAudio audio_;
    std::shared_ptr<AudioClip> clip_;
    AudioSource* source_ = nullptr;
};

TEST_F(AlAudioTest, PlayStartsOneVoiceAndOneShotsStartOnce) {
    source_->clip = clip_;
    source_->loop = true;
    source_->Play();
    Frame();
    EXPECT_EQ(audio_.voicesStarted(), 1);
    // Five more updates while the loop is sounding show that a voice is started by a Play call,
    // not by the playing state.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(audio_.voicesStarted(), 1) << "a playing loop is not restarted every frame";

    source_->Play();  // from the start again
    Frame();
    EXPECT_EQ(audio_.voicesStarted(), 2);

    source_->PlayOneShot(clip_);
    source_->PlayOneShot(clip_);
    // Both requests arrive in the same frame with the same clip and must not be merged: 2 voices
    // so far plus 2 makes 4.
    Frame();
    EXPECT_EQ(audio_.voicesStarted(), 4);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(audio_.voicesStarted(), 4) << "a sounding one-shot is not started again";
}

TEST_F(AlAudioTest, SilentSourcesStartNothing) {
    struct Case {
        const char* name;
        void (*setup)(AudioSource&, std::shared_ptr<AudioClip>);
    };
    const Case cases[] = {
        {"no clip", [](AudioSource& s, std::shared_ptr<AudioClip>) { s.Play(); }},
        {"stopped",
         [](AudioSource& s, std::shared_ptr<AudioClip> c) {
             s.clip = c;
             s.Play();
             s.Stop();
         }},
        {"inactive object",
         [](AudioSource& s, std::shared_ptr<AudioClip> c) {
             s.clip = c;
             s.Play();
             s.gameObject()->SetActive(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource* s = GameObject::Create(c.name)->AddComponent<AudioSource>();
        // Sources from earlier cases stay in the world, so the count is taken afresh for each
        // case.
        const int before = audio_.voicesStarted();
        c.setup(*s, clip_);
        Frame();
        EXPECT_EQ(audio_.voicesStarted(), before);
    }
}

}  // namespace
}  // namespace gloop::al
