// Backup and restore of the whole store: an exact round trip, and every kind of bad file
// refused with the store left as it was; the settings card's native file and reload.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "app/runner.h"
#include "common/engine_fixture.h"
#include "core/menu_settings.h"
#include "core/store_backup.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using StoreBackup::Refusal;

// A store like a player's: coins, unlocks, a made slime, settings, and values at the edges
// of their types.
void FillPlayerStore() {
    // Ten ints, four floats and three strings make 17 entries, the number the round trip test
    // expects. The tests for bad files also edit shopcurrency, lockitem_7 and three by name, so
    // those keys must stay.
    Store::SetInt("shopcurrency", 1234);
    Store::SetInt("lockitem_7", 1);
    Store::SetInt("CountUserSlimes", 1);
    Store::SetInt("UserSlime_0_Texture", 3);
    Store::SetInt("UserSlime_0_Color", 12);
    Store::SetInt("UserSlime_0_Item", -1);
    Store::SetInt("UserSlime_0_IsExist", 1);
    Store::SetInt("SoundVolumeController_isOn", 0);
    Store::SetInt("lowest", INT_MIN);
    Store::SetInt("highest", INT_MAX);
    // 0.1 has no exact binary form, so it survives only if the backup writes enough digits to get
    // the same float back.
    Store::SetFloat("KelpGame_X2_Spawn_Coin_timer", 0.1f);
    // The smallest float above zero; a conversion that flushes such values to zero would lose it.
    Store::SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    Store::SetFloat("huge", -std::numeric_limits<float>::max());
    Store::SetFloat("three", 3.0f);  // a whole float stays a float
    Store::SetString("LastScene", "CreateGameScene");
    // The quotes, newline and tab need escaping in JSON, and the rest holds UTF-8 characters of
    // two and four bytes that must pass through unchanged.
    Store::SetString("quoted", "a \"slime\"\n\tnamed \xc3\xa9l\xc3\xa9 \xf0\x9f\x8d\xac");
    Store::SetString("empty", "");
}

class StoreBackupTest : public test::EngineTest {};

TEST_F(StoreBackupTest, ARestoredBackupIsExactlyTheStoreThatWasSaved) {
    FillPlayerStore();
    const std::string before = Store::ToJson();
    const std::string backup = StoreBackup::Export();
    EXPECT_LT(backup.size(), 4096u) << "a small file";

    // Play on: values change, new keys come, some go.
    Store::SetInt("shopcurrency", 5);
    Store::SetFloat("three", 4.5f);
    Store::SetString("newKey", "x");
    Store::DeleteKey("lockitem_7");
    // Restoring replaces the whole store and does not merge into it: changed values go back,
    // lockitem_7 returns and newKey disappears.
    const StoreBackup::Result r = StoreBackup::Restore(backup);
    EXPECT_EQ(r.refusal, Refusal::None) << r.message;
    EXPECT_EQ(r.entries, 17);
    EXPECT_EQ(Store::ToJson(), before);
    EXPECT_FALSE(Store::HasKey("newKey"));
    EXPECT_EQ(Store::GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(Store::GetFloat("three", -1), 3.0f);
    // Asking for an int under a float's key gives the default, so -1 here proves that 3.0 kept its
    // type on the way through the text.
    EXPECT_EQ(Store::GetInt("three", -1), -1) << "still a float, not an int";
    EXPECT_FALSE(Store::dirty()) << "written at once";
    EXPECT_EQ(StoreBackup::Export(), backup);
}

TEST_F(StoreBackupTest, AnEmptyStoreRoundTripsToo) {
    const std::string backup = StoreBackup::Export();
    Store::SetInt("shopcurrency", 40);
    // A backup with no entries is valid and not damaged, and restoring it clears whatever the
    // store holds.
    EXPECT_EQ(StoreBackup::Restore(backup).refusal, Refusal::None);
    EXPECT_FALSE(Store::HasKey("shopcurrency"));
}

TEST_F(StoreBackupTest, DamagedForeignAndOversizedFilesAreRefusedAndChangeNothing) {
    FillPlayerStore();
    const std::string good = StoreBackup::Export();
    // 77 differs from the 1234 in the backup, so a refused file that was applied even in part
    // would show. Saving next clears the dirty flag, which lets the loop detect any later write.
    Store::SetInt("shopcurrency", 77);  // the store as it is now, which must survive
    Store::Save();
    const std::string now = Store::ToJson();

    const json doc = json::parse(good);
    // The old checksum stays in place here, so a change inside the store no longer matches it.
    // That is how the rows with edited coins and a dropped entry are caught.
    auto edited = [&](auto change) {
        json d = doc;
        change(d);
        return d.dump(1);
    };
    auto withChecksum = [&](auto change) {  // a change that keeps the checksum right
        json d = doc;
        change(d);
        char hex[9];
        // A bitwise CRC-32 in its reflected form: it starts with all bits set, takes eight shifts
        // for each byte and is inverted at the end. It runs over the compact text of the store
        // section alone.
        uint32_t crc = 0xFFFFFFFFu;
        // The bytes must be unsigned, since UTF-8 bytes above 127 would otherwise be sign-extended
        // and spoil the upper bits of the sum.
        for (unsigned char ch : d["store"].dump()) {
            crc ^= ch;
            for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        std::snprintf(hex, sizeof hex, "%08x", crc ^ 0xFFFFFFFFu);
        d["checksum"] = hex;
        return d.dump(1);
    };
    std::string padded = good;
    // The spaces go in just before the closing brace, where JSON allows them, so size is the only
    // reason left to refuse this text.
    padded.insert(padded.size() - 1, StoreBackup::kMaxBytes, ' ');  // valid JSON, but too big

    struct Row {
        const char* what;
        std::string text;
        Refusal expected;
    };
    // Rows built with withChecksum pass the checksum and so reach the later checks of count, types
    // and ranges: 5000000000 is above the int limit of 2147483647, and 1e300 is far above the
    // largest float, about 3.4e38. The picture's length of 16 is given because its text contains
    // zero bytes, which would end a plain C string early.
    const std::vector<Row> rows = {
        {"cut in half", good.substr(0, good.size() / 2), Refusal::NotABackup},
        {"last brace missing", good.substr(0, good.size() - 1), Refusal::NotABackup},
        {"empty file", "", Refusal::NotABackup},
        {"oversized", padded, Refusal::TooLarge},
        {"the store's own file", now, Refusal::NotABackup},
        {"another app's JSON", R"({"format": "photos-backup", "version": 1})", Refusal::NotABackup},
        {"a picture", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Refusal::NotABackup},
        {"a JSON list", "[1, 2, 3]", Refusal::NotABackup},
        {"newer version", edited([](json& d) { d["version"] = 2; }), Refusal::NewerVersion},
        {"version missing", edited([](json& d) { d.erase("version"); }), Refusal::Damaged},
        {"coins edited", edited([](json& d) { d["store"]["ints"]["shopcurrency"] = 999999; }), Refusal::Damaged},
        {"an entry dropped", edited([](json& d) { d["store"]["ints"].erase("lockitem_7"); }), Refusal::Damaged},
        {"checksum missing", edited([](json& d) { d.erase("checksum"); }), Refusal::Damaged},
        {"count wrong", withChecksum([](json& d) { d["entries"] = 3; }), Refusal::Damaged},
        {"string among ints", withChecksum([](json& d) { d["store"]["ints"]["shopcurrency"] = "lots"; }),
         Refusal::Damaged},
        {"int past 32 bits", withChecksum([](json& d) { d["store"]["ints"]["shopcurrency"] = 5000000000LL; }),
         Refusal::Damaged},
        {"float past float", withChecksum([](json& d) { d["store"]["floats"]["three"] = 1e300; }), Refusal::Damaged},
        {"unknown section", withChecksum([](json& d) { d["store"]["bools"] = json::object(); }), Refusal::Damaged},
        {"empty key", withChecksum([](json& d) { d["store"]["strings"][""] = "x"; }), Refusal::Damaged},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const StoreBackup::Result r = StoreBackup::Restore(row.text);
        EXPECT_EQ(r.refusal, row.expected) << r.message;
        EXPECT_NE(r.message.find("Nothing was changed."), std::string::npos) << r.message;
        EXPECT_EQ(Store::ToJson(), now);
        EXPECT_FALSE(Store::dirty());
    }
    // The checksum helper above agrees with the real one: an unchanged file passes it.
    EXPECT_EQ(StoreBackup::Check(withChecksum([](json&) {})).refusal, Refusal::None);
}

// The settings card on the menu: the native file in the data folder, and the reload.
class MenuSettingsTest : public test::EngineTest {
protected:
    void SetUp() override {
        // The process number keeps test runs going on at the same time out of each other's folder,
        // and the folder is emptied first in case an earlier run left files there.
        dir_ = fs::temp_directory_path() / ("gloop_backup_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        EngineConfig config;
        config.assetsRoot = test::AssetsRoot();
        config.persistentDataPath = dir_.string();
        Engine::Init(std::move(config));
        Log::SetEcho(false);
        // The components are registered before the scene loads, because the scene is built from
        // them.
        RegisterAllComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("MainMenuScene"));
        Engine::Frames(2);
        // Find reaches the card by its full path even though it is inactive at this point.
        settings_ = GameObject::Find("/Canvas/Settings")->GetComponent<MenuSettings>();
        ASSERT_NE(settings_, nullptr);
    }
    void TearDown() override {
        // The engine is shut down before its data folder is deleted, so the folder is not removed
        // while still in use.
        EngineTest::TearDown();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    MenuSettings* settings_ = nullptr;
};

TEST_F(MenuSettingsTest, BackupGoesToTheDataFolderAndRestoreReloadsTheGame) {
    EXPECT_FALSE(GameObject::Find("/Canvas/Settings")->activeSelf()) << "the card starts closed";
    settings_->Open();
    EXPECT_TRUE(GameObject::Find("/Canvas/Settings")->activeSelf());

    FillPlayerStore();
    const std::string saved = Store::ToJson();
    settings_->Backup();
    ASSERT_TRUE(fs::exists(MenuSettings::NativeBackupPath()));
    EXPECT_NE(settings_->lastMessage.find(MenuSettings::NativeBackupPath()), std::string::npos);
    EXPECT_FALSE(fs::exists(MenuSettings::NativeBackupPath() + ".tmp"));

    // Without a change after the backup, a restore that did nothing would pass as well.
    Store::SetInt("shopcurrency", 1);
    settings_->Restore();
    EXPECT_EQ(settings_->lastRestore, "none");
    EXPECT_EQ(Store::ToJson(), saved);
    // The values are back as soon as Restore returns, but the scene change takes effect only in
    // the next frame.
    Engine::Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), MenuSettings::kReloadScene);
}

TEST_F(MenuSettingsTest, AMissingDamagedOrHugeFileIsRefusedAndTheMenuStays) {
    Store::SetInt("shopcurrency", 321);
    const std::string now = Store::ToJson();
    const std::string path = MenuSettings::NativeBackupPath();
    struct Row {
        const char* what;
        std::string content;  // empty: no file
        const char* refusal;
    };
    // One byte over the limit. Spaces alone are no backup either, so the answer tooLarge shows
    // that the size is checked before the content.
    std::string huge(StoreBackup::kMaxBytes + 1, ' ');
    for (const Row& row : {Row{"no file", "", "none"}, Row{"truncated", R"({"format": "gloop-store-b)", "notABackup"},
                           Row{"huge", huge, "tooLarge"}}) {
        SCOPED_TRACE(row.what);
        fs::remove(path);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before Restore reads it.
        if (!row.content.empty()) std::ofstream(path, std::ios::binary) << row.content;
        // A missing file leaves this value alone, so its row expects the same none back, and only
        // the message tells that nothing was restored.
        settings_->lastRestore = "none";
        settings_->Restore();
        EXPECT_EQ(settings_->lastRestore, row.refusal);
        EXPECT_NE(settings_->lastMessage.find("Nothing was changed."), std::string::npos) << settings_->lastMessage;
        // A reload would take effect in this frame, so the scene name is checked after it.
        Engine::Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "MainMenuScene");
        EXPECT_EQ(Store::ToJson(), now);
    }
}

}  // namespace
}  // namespace gloop
