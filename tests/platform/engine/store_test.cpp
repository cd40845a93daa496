// The persistent store: typed round trip, flushing, damaged files and failed writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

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

// A float the file cannot hold back (JSON has no NaN or infinity) would make the whole store
// unreadable at the next start; it is refused where it comes in.
TEST_F(StoreTest, SetFloatRefusesValuesTheFileCannotReadBack) {
    Reopen();
    Store::SetInt("shopcurrency", 250);
    Store::SetFloat("KelpGame_X2_Spawn_Coin_timer", 1.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        Log::Clear();
        Store::SetFloat("KelpGame_X2_Spawn_Coin_timer", bad);
        EXPECT_EQ(Log::Warnings().size(), 1u);
        EXPECT_FLOAT_EQ(Store::GetFloat("KelpGame_X2_Spawn_Coin_timer"), 1.5f);
    }
    Store::Save();
    Log::Clear();
    Reopen();
    EXPECT_TRUE(Log::Warnings().empty());
    EXPECT_EQ(Store::GetInt("shopcurrency"), 250);
    EXPECT_FLOAT_EQ(Store::GetFloat("KelpGame_X2_Spawn_Coin_timer"), 1.5f);
}

// One bad entry costs that entry: the rest of the player's data loads, the bad entry is
// named, and the original text is kept aside before anything is written.
TEST_F(StoreTest, OneBadEntryCostsThatEntryNotTheStore) {
    // Each row replaces one section of a good file; `named` must appear in the warning.
    const std::tuple<const char*, const char*, const char*> rows[] = {
        {"floats", R"({"bad": null, "ratio": 0.5})", "floats.bad"},
        {"floats", R"({"bad": 1e39})", "floats.bad"},
        {"floats", R"({"bad": "1.5"})", "floats.bad"},
        {"ints", R"({"shopcurrency": 250, "lockitem_3": 1, "bad": 3000000000})", "ints.bad"},
        {"ints", R"({"shopcurrency": 250, "lockitem_3": 1, "bad": -3000000000})", "ints.bad"},
        {"ints", R"({"shopcurrency": 250, "lockitem_3": 1, "bad": 2.5})", "ints.bad"},
        {"strings", R"({"bad": 7})", "strings.bad"},
        {"strings", R"(["bad"])", "strings"},
        {"floats", R"({"shopcurrency": 1.0})", "shopcurrency"},
    };
    for (auto& [section, entries, named] : rows) {
        SCOPED_TRACE(entries);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        nlohmann::json doc = nlohmann::json::parse(R"({"version": 1, "ints": {"shopcurrency": 250, "lockitem_3": 1}})");
        doc[section] = nlohmann::json::parse(entries);
        const std::string text = doc.dump();
        std::ofstream(path_) << text;
        Log::Clear();
        Reopen();
        EXPECT_EQ(Store::GetInt("shopcurrency"), 250);
        EXPECT_EQ(Store::GetInt("lockitem_3"), 1);
        EXPECT_FALSE(Store::HasKey("bad"));
        ASSERT_EQ(Log::Warnings().size(), 1u);
        EXPECT_NE(Log::Warnings()[0].find(named), std::string::npos) << Log::Warnings()[0];
        int copies = 0;
        for (auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().find("damaged") != std::string::npos && ReadText(e.path()) == text)
                ++copies;
        EXPECT_EQ(copies, 1);
        // Written back clean at the next flush: the next start has nothing to complain about.
        Store::Save();
        Log::Clear();
        Reopen();
        EXPECT_TRUE(Log::Warnings().empty());
        EXPECT_EQ(Store::GetInt("shopcurrency"), 250);
    }
}

// "Cannot read" is not "nothing stored": a store the game cannot read is never replaced.
TEST_F(StoreTest, UnreadableStoreIsNeverWrittenOver) {
    struct UnreadableBackend : StoreBackend {
        int* writes;
        explicit UnreadableBackend(int* w) : writes(w) {}
        StoreRead Read() override { return {StoreRead::Status::Unreadable, "", "Permission denied"}; }
        bool Write(const std::string&) override { return ++*writes, true; }
        std::string KeepAside(const std::string&) override { return "aside"; }
    };
    int writes = 0;
    Log::Clear();
    Store::Open(std::make_unique<UnreadableBackend>(&writes));
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("Permission denied"), std::string::npos);
    Store::SetInt("shopcurrency", 1);
    Store::Save();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(Store::dirty());
    EXPECT_FALSE(Store::readOnlyReason().empty());

    // The file backend tells the two apart: a folder where the store should be is unreadable.
    fs::create_directory(path_);
    auto file = MakeFileStoreBackend(path_);
    EXPECT_EQ(file->Read().status, StoreRead::Status::Unreadable);
    fs::remove(path_);
    EXPECT_EQ(file->Read().status, StoreRead::Status::Absent);
}

TEST_F(StoreTest, AsideCopyMustBeWholeBeforeTheOriginalIsReplaced) {
    const std::string damaged = "{\"ints\": {\"shopcurrency\": 9" + std::string(4000, ' ');
    std::ofstream(path_) << damaged;
    // A nearly full disk: no file may grow past 1000 bytes while the store opens.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    Log::Clear();
    Reopen();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("not writing over it"), std::string::npos) << Log::Warnings()[0];
    Store::SetInt("shopcurrency", 1);
    Store::Save();
    EXPECT_EQ(ReadText(path_), damaged);
    for (auto& e : fs::directory_iterator(dir_))
        EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << "partial copy left behind";
}

TEST_F(StoreTest, TwoDamagedStoresInOneSecondKeepTwoCopies) {
    const std::string first = "{\"ints\": {\"shopcurrency\": 1", second = "{\"ints\": {\"shopcurrency\": 2";
    // Two starts in the same second, each finding a damaged store (the first one never got
    // to write): both copies stay.
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        auto backend = MakeFileStoreBackend(path_);
        names[i] = backend->KeepAside(i == 0 ? first : second);
        ASSERT_FALSE(names[i].empty());
    }
    EXPECT_NE(names[0], names[1]);
    std::vector<std::string> copies;
    for (auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().find("damaged") != std::string::npos) copies.push_back(ReadText(e.path()));
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{first, second}));
}

// A second process sharing the file would race the first one's writes (one temporary name,
// two renames): it gets the store read-only and says so.
TEST_F(StoreTest, SecondProcessOpensTheStoreReadOnly) {
    Reopen();
    Store::SetInt("shopcurrency", 7);
    Store::Save();
    const std::string before = ReadText(path_);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::Clear();
        Store::Open(MakeFileStoreBackend(path_));
        const bool sawData = Store::GetInt("shopcurrency") == 7;
        Store::SetInt("shopcurrency", 99);
        Store::Save();
        const bool warned = Log::Warnings().size() == 2;  // read-only at open, changes not written at save
        _exit(sawData && warned && !Store::readOnlyReason().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadText(path_), before);
    // Once the first one lets go, the next opener may write.
    Store::Open(nullptr);
    Reopen();
    EXPECT_TRUE(Store::readOnlyReason().empty());
}

// Numbers are never changed behind the player's back: a file from a newer build stays as it
// is (the game runs on defaults), and keys this build does not know are written back.
TEST_F(StoreTest, NewerVersionIsLeftUntouchedAndUnknownSectionsAreKept) {
    const std::string newer = R"({"version": 2, "ints": {"shopcurrency": 3000000000}, "wallets": {"gems": 5}})";
    std::ofstream(path_) << newer;
    Log::Clear();
    Reopen();
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("newer version"), std::string::npos);
    EXPECT_FALSE(Store::HasKey("shopcurrency"));
    Store::SetInt("shopcurrency", 10);
    Store::Save();
    EXPECT_EQ(ReadText(path_), newer);

    std::ofstream(path_) << R"({"version": 1, "ints": {"shopcurrency": 4}, "wallets": {"gems": 5}})";
    Log::Clear();
    Reopen();
    EXPECT_TRUE(Log::Warnings().empty());
    Store::SetInt("shopcurrency", 5);
    Store::Save();
    EXPECT_NE(ReadText(path_).find("\"gems\": 5"), std::string::npos) << ReadText(path_);
}

TEST_F(StoreTest, MissingFileStartsEmptyWithoutWarning) {
    Reopen();
    EXPECT_FALSE(Store::HasKey("mode"));
    EXPECT_TRUE(Log::Warnings().empty());
}

}  // namespace
}  // namespace gloop
