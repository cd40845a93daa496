// The play controller in the play scene: the touch reward's rate, timed coins by mode, the
// stored boost across a restart, and the squelch loop.
#include <gtest/gtest.h>

#include "app/runner.h"
#include "audio/sound_player.h"
#include "common/play_fixture.h"
#include "core/slime_game.h"
#include "deform/mesh_deformer.h"
#include "economy/rewarded_video_controller.h"
#include "maker/child_objects_controller.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"

namespace gloop::test {
namespace {

class SlimeGameTest : public PlayTest {
protected:
    // Coins paid while the slime is held for `frames` frames.
    int CoinsWhileKneading(int frames) {
        const int before = Coins();
        Knead(frames);
        return Coins() - before;
    }
    // Coins spawned on the slime over `frames` frames without touching it.
    int SpawnedOver(int frames) {
        const int before = spawner->coinsSpawned;
        Frames(frames);
        return spawner->coinsSpawned - before;
    }
};

TEST_F(SlimeGameTest, ControllerStopsTheClockUntilTheTouchDriverStartsAndHidesTheSlime) {
    EXPECT_FALSE(slime->activeSelf());
    EXPECT_FALSE(game->isStarted);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_TRUE(Screen::neverSleeps());
    // The play scene's touch driver sits on an object of its own and sets the clock going.
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(SlimeGameTest, TouchRewardRisesFromAboutThreeToAboutEightCoinsPerSecond) {
    ShowSlime();
    const int first = CoinsWhileKneading(1);
    EXPECT_EQ(first, 1) << "the first touch is paid in its first late step";
    const int firstSecond = first + CoinsWhileKneading(59);
    CoinsWhileKneading(600);
    const int eleventhSecond = CoinsWhileKneading(60);
    EXPECT_GE(firstSecond, 2);
    EXPECT_LE(firstSecond, 4);
    EXPECT_GE(eleventhSecond, 7);
    EXPECT_LE(eleventhSecond, 9);
    EXPECT_FLOAT_EQ(game->rewardMultiplier, 8.0f);
}

TEST_F(SlimeGameTest, ReleasingResetsTheTouchTimeButNotTheCountdown) {
    ShowSlime();
    Knead(45);
    EXPECT_GT(game->timer_Touch, 0.5f);
    Release();  // the lifted fingers still press in their last frame
    Frames(1);
    ASSERT_FALSE(game->isTouch);
    EXPECT_EQ(game->timer_Touch, 0.0f);
    const float countdown = game->timeLeftToNextReward;
    EXPECT_GT(countdown, 0.0f);
    Frames(30);
    EXPECT_EQ(game->timeLeftToNextReward, countdown);
}

TEST_F(SlimeGameTest, TimedCoinsSpawnInEveryModeButThreeAndSeven) {
    struct Row {
        int mode;
        bool spawns;
    };
    for (const Row& row : {Row{0, true}, Row{1, true}, Row{3, false}, Row{4, true}, Row{7, false}, Row{10, true}}) {
        SCOPED_TRACE(row.mode);
        LoadPlayScene();
        ShowSlime();
        game->mode = row.mode;
        game->timer_SpawnCoin = 0;
        const int spawned = SpawnedOver(60 * 8);
        if (row.spawns) {
            EXPECT_GE(spawned, 2);  // every 3 to 7 seconds
            EXPECT_LE(spawned, 3);
        } else {
            EXPECT_EQ(spawned, 0);
        }
        // Touching pays in every mode.
        EXPECT_GT(CoinsWhileKneading(60), 0);
    }
}

TEST_F(SlimeGameTest, FirstFrameAfterOpeningSpawnsACoinAndAZeroIntervalSpawnsEveryFrame) {
    ShowSlime();  // Open ran three frames ago
    EXPECT_EQ(spawner->GetCountCoins(), 1);
    EXPECT_GE(game->timer_SpawnCoin, 5.0f - 2.0f - 3.0f / 60.0f);
    game->baseTimeSpawnCoin = 0;
    game->timer_SpawnCoin = 0;
    game->timeRandomCoin = 0;
    EXPECT_EQ(SpawnedOver(10), 10) << (Log::Warnings().empty() ? std::string("no warnings") : Log::Warnings().back());
}

TEST_F(SlimeGameTest, BoostDoublesTheSpawnRateAndEndsWithZeroStored) {
    ShowSlime();
    game->Activate_X2_Coin(true);
    EXPECT_FLOAT_EQ(game->X2_Spawn_Coin_timer, 120.0f);
    EXPECT_FLOAT_EQ(Store::GetFloat(SlimeGame::kX2TimerKey), 120.0f);
    const float t0 = game->timer_SpawnCoin;
    Frames(6);
    EXPECT_NEAR(t0 - game->timer_SpawnCoin, 2 * 6 / 60.0f, 1e-4f);

    game->X2_Spawn_Coin_timer = 0.05f;
    Frames(4);
    EXPECT_FALSE(game->X2_Spawn_Coin);
    EXPECT_EQ(Store::GetFloat(SlimeGame::kX2TimerKey, -1), 0.0f);
}

TEST_F(SlimeGameTest, BoostResumesAfterARestartWithAtMostAHundredFramesGivenBack) {
    ShowSlime();
    game->Activate_X2_Coin(true);
    Frames(250);
    const float left = game->X2_Spawn_Coin_timer;
    const std::string saved = Store::ToJson();

    // A restart: a new world whose store holds what this one wrote.
    Engine::Shutdown();
    EngineConfig config;
    config.assetsRoot = AssetsRoot();
    config.store = MakeMemoryStoreBackend(saved);
    Engine::Init(std::move(config));
    RegisterAllComponents();
    LoadPlayScene();
    ShowSlime();
    EXPECT_TRUE(game->X2_Spawn_Coin);
    const float resumed = game->X2_Spawn_Coin_timer + 3 / 60.0f;  // ShowSlime ran three frames
    EXPECT_GE(resumed, left - 1e-3f);
    EXPECT_LE(resumed, left + 100 / 60.0f + 1e-3f);
}

TEST_F(SlimeGameTest, StoredBoostThatIsNotPositiveDoesNotResumeNorInModesThreeAndSeven) {
    struct Row {
        float stored;
        int mode;
        bool resumes;
    };
    for (const Row& row :
         {Row{0, 4, false}, Row{-3, 4, false}, Row{40, 4, true}, Row{40, 3, false}, Row{40, 7, false}}) {
        SCOPED_TRACE(testing::Message() << row.stored << " in mode " << row.mode);
        Store::SetFloat(SlimeGame::kX2TimerKey, row.stored);
        LoadPlayScene();
        game->mode = row.mode;
        game->Open();
        EXPECT_EQ(game->X2_Spawn_Coin, row.resumes);
    }
}

TEST_F(SlimeGameTest, OpenAgainKeepsTheTimersAndTheStartedFlag) {
    ShowSlime();
    Knead(30);
    const float countdown = game->timeLeftToNextReward, spawn = game->timer_SpawnCoin;
    game->Open();
    EXPECT_TRUE(game->isStarted);
    EXPECT_EQ(game->timeLeftToNextReward, countdown);
    EXPECT_EQ(game->timer_SpawnCoin, spawn);
}

TEST_F(SlimeGameTest, SquelchLoopFollowsTheTouchButNotOnAHiddenSlime) {
    ShowSlime();
    SoundPlayer* sound = SoundPlayer::Instance;
    ASSERT_NE(sound, nullptr);
    Knead(5);
    EXPECT_TRUE(sound->loopPlaying());
    Release();
    Frames(1);
    EXPECT_FALSE(sound->loopPlaying());

    // The slime goes away with a finger still on it: the deformer, no longer stepped, keeps
    // saying it is touched. Coins are paid, the loop stays silent.
    slime->SetActive(false);
    deformer->isVertexUnderFinger[0] = 1;
    const int before = Coins();
    Frames(30);
    EXPECT_TRUE(game->isTouch);
    EXPECT_FALSE(sound->loopPlaying());
    EXPECT_GT(Coins(), before);
}

TEST_F(SlimeGameTest, ChangeColorLizunKeepsRedGreenBlueWithAlphaSeventyEightHundredths) {
    ShowSlime();
    GameObject::Find("/Game")->SendMessage("ChangeColorLizun", MessageArg(Color(0.2f, 0.4f, 0.6f, 1)));
    const Color c = slime->GetComponent<SkinnedMeshRenderer>()->material()->color();
    EXPECT_FLOAT_EQ(c.r, 0.2f);
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.b, 0.6f);
    EXPECT_FLOAT_EQ(c.a, 0.78f);
}

}  // namespace
}  // namespace gloop::test
