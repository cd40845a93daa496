// The persistent store: typed round trip, flushing, damaged files and failed writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/store.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class StoreTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = fs::temp_directory_path() / ("gloop_store_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "store.json").string();
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(dir_);
    }
    void Reopen() { Store::Open(MakeFileStoreBackend(path_)); }
    fs::path dir_;
    std::string path_;
};

TEST_F(StoreTest, TypedValuesSurviveAReopenAndKeepTheirTypes) {
    Reopen();
    Store::SetInt("shopcurrency", 250);
    Store::SetFloat("KelpGame_X2_Spawn_Coin_timer", 12.5f);
    Store::SetString("LastScene", "CreateGameScene");
    Store::SetString("Unicode", "sl\xc3\xadme \xf0\x9f\x92\xa7");
    Store::Save();
    Reopen();
    EXPECT_EQ(Store::GetInt("shopcurrency"), 250);
    EXPECT_FLOAT_EQ(Store::GetFloat("KelpGame_X2_Spawn_Coin_timer"), 12.5f);
    EXPECT_EQ(Store::GetString("LastScene"), "CreateGameScene");
    EXPECT_EQ(Store::GetString("Unicode"), "sl\xc3\xadme \xf0\x9f\x92\xa7");
    // A key read as another type answers the default, as a missing key does.
    EXPECT_EQ(Store::GetInt("LastScene", -7), -7);
    EXPECT_EQ(Store::GetInt("missing", 3), 3);
    EXPECT_TRUE(Store::HasKey("shopcurrency"));
    Store::DeleteKey("shopcurrency");
    EXPECT_FALSE(Store::HasKey("shopcurrency"));
    Store::DeleteAll();
    Store::Save();
    Reopen();
    EXPECT_FALSE(Store::HasKey("LastScene"));
}

TEST_F(StoreTest, FlushesAFewSecondsAfterAChangeWithoutSave) {
    EngineConfig config;
    config.store = MakeFileStoreBackend(path_);
    Engine::Init(std::move(config));
    Store::SetInt("mode", 3);
    Engine::Frames(10);
    EXPECT_FALSE(fs::exists(path_)) << "written too early";
    Engine::Frames(static_cast<int>(Store::kFlushDelay * 60) + 5);
    ASSERT_TRUE(fs::exists(path_));
    EXPECT_NE(ReadText(path_).find("\"mode\""), std::string::npos);
}

TEST_F(StoreTest, DamagedFileIsKeptAsideAndTheGameStartsFromDefaults) {
    const std::string damaged = "{\"ints\": {\"shopcurrency\": 9";  // cut off mid-write by another tool
    std::ofstream(path_) << damaged;
    Log::Clear();
    Reopen();
    EXPECT_EQ(Store::GetInt("shopcurrency", 0), 0);
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("damaged"), std::string::npos);
    bool keptAside = false;
    for (auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().find("damaged") != std::string::npos && ReadText(e.path()) == damaged)
            keptAside = true;
    EXPECT_TRUE(keptAside);
    Store::SetInt("shopcurrency", 1);
    Store::Save();
    Reopen();
    EXPECT_EQ(Store::GetInt("shopcurrency"), 1);
}

TEST_F(StoreTest, WrongTypesInsideTheFileCountAsDamage) {
    std::ofstream(path_) << R"({"version": 1, "ints": {"shopcurrency": "lots"}})";
    Reopen();
    EXPECT_FALSE(Store::HasKey("shopcurrency"));
    EXPECT_EQ(Log::Warnings().size(), 1u);
}

TEST_F(StoreTest, InterruptedWriteLeavesThePreviousFileIntact) {
    Reopen();
    Store::SetInt("shopcurrency", 500);
    Store::Save();
    const std::string before = ReadText(path_);
    // A crash during the next write leaves only a partial temporary file behind.
    std::ofstream(path_ + ".tmp") << "{\"ints\": {\"shopcur";
    Reopen();
    EXPECT_EQ(Store::GetInt("shopcurrency"), 500);
    EXPECT_EQ(ReadText(path_), before);
    // A write that cannot complete (here: the temporary name is taken by a folder) fails
    // without touching the store file, and the change stays pending for a retry.
    fs::remove(path_ + ".tmp");
    fs::create_directory(path_ + ".tmp");
    Store::SetInt("shopcurrency", 10);
    Store::Save();
    EXPECT_EQ(ReadText(path_), before);
    EXPECT_TRUE(Store::dirty());
    EXPECT_EQ(Store::GetInt("shopcurrency"), 10);
    fs::remove(path_ + ".tmp");
    Store::Save();
    EXPECT_FALSE(Store::dirty());
    Reopen();
    EXPECT_EQ(Store::GetInt("shopcurrency"), 10);
}

TEST_F(StoreTest, MissingFileStartsEmptyWithoutWarning) {
    Reopen();
    EXPECT_FALSE(Store::HasKey("mode"));
    EXPECT_TRUE(Log::Warnings().empty());
}

}  // namespace
}  // namespace gloop
