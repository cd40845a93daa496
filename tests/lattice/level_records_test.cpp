// The level and decoration records: every shipped one reads cleanly, a damaged field is
// reported by file and field and keeps its default, and no damage crashes the reader or
// the level it is loaded into.
#include "lattice/level_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "lattice/detail/record_reader.h"
#include "lattice/game_manager.h"
#include "lattice/slime_level_data.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"

namespace gloop {
namespace {

using nlohmann::json;

// Each warning ends with a newline, so an empty result means no warnings, and an exact comparison
// needs the newline after its last message too.
std::string AllWarnings() {
    std::string all;
    for (const auto& w : Log::Warnings()) all += w + "\n";
    return all;
}

// Counts upward from 1 and stops at the first gap: with files 1, 2 and 4 the result is 2.
int LevelCount() {
    int n = 0;
    while (std::filesystem::exists(test::AssetsRoot() + "/DefaultLevelData/" + std::to_string(n + 1) + ".json")) ++n;
    return n;
}

class LevelRecordsTest : public test::EngineTest {};

TEST_F(LevelRecordsTest, EveryShippedRecordReadsWithoutAWarning) {
    const int levels = LevelCount();
    // Without this floor, an assets folder that was not found would give a count of 0 and the loop
    // below would pass without checking a level.
    ASSERT_GE(levels, 24);
    for (int n = 1; n <= levels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        bool found = false;
        SlimeScriptableData d = SlimeScriptableData::Load("DefaultLevelData/" + std::to_string(n), &found);
        EXPECT_TRUE(found);
        EXPECT_TRUE(d.lightData.has_value());
        // Stops the test here when there is no material, because the next lines dereference the
        // optional.
        ASSERT_TRUE(d.slimeMat.has_value());
        EXPECT_FALSE(d.slimeMat->mainTx.empty());
        EXPECT_TRUE(MaterialData::LoadTexture(d.slimeMat->mainTx)) << d.slimeMat->mainTx;
        // No level may overshoot its constraints (the correction per end stays below half).
        EXPECT_LE(d.stretchFactor * std::pow(d.physicsSpeed, 4.0f), 0.5f);
    }
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("decoration kind " + std::to_string(k));
        // A decoration kind loads as a pointer that is empty on failure, while a level record
        // comes back by value with a separate found flag.
        auto d = ChildElementScriptableData::Load("DefaultChildData/" + std::to_string(k));
        ASSERT_TRUE(d);
        EXPECT_GE(d->childMaterials.size(), 5u);
        EXPECT_GT(d->childCount, 0);
    }
    // Checked once after both loops; on failure the text of each warning is printed.
    EXPECT_EQ(AllWarnings(), "");
}

TEST_F(LevelRecordsTest, ADamagedFieldIsNamedWithItsFileAndKeepsItsDefault) {
    // One damaged value for one field, with the piece of text its warning has to contain.
    struct Row {
        const char* field;
        json value;
        const char* problem;
    };
    // The rows cover wrong types, values out of range and values outside a fixed set. For
    // flipProtectionLevel, 60 is a whole number but not an allowed one, while 75.5 and 1e30
    // already fail as whole numbers.
    const Row rows[] = {
        {"velocityDecay", "fast", "not a number"},
        {"velocityDecay", 1.5, "outside 0..1"},
        {"physicsSpeed", -1, "outside 0..2"},
        {"isFixedDuringSwipe", 1, "not true or false"},
        {"flipProtectionLevel", 60, "not one of 0, 50, 75, 100"},
        {"flipProtectionLevel", 75.5, "not a whole number"},
        {"flipProtectionLevel", 1e30, "not a whole number"},
        {"ambientLightColor", json::array({1, 2}), "not [r, g, b] or [r, g, b, a]"},
        {"ambientLightColor", json::array({1, 2, 0, 1}), "has a channel outside 0..1"},
        {"fingerRadius", 0, "outside 0.01..10"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " = " + r.value.dump());
        // Emptied for each row so that the count of exactly one warning below belongs to this row
        // alone.
        Log::Clear();
        // The good stretchFactor sits beside the damaged field. Its 0.3 differs from the default
        // 0.49, so finding it afterwards proves it was read.
        json record = {{"stretchFactor", 0.3}, {r.field, r.value}};
        SlimeScriptableData d;
        EXPECT_EQ(d.Read(record, "DefaultLevelData/7.json"), 1);
        ASSERT_EQ(Log::Warnings().size(), 1u);
        const std::string& w = Log::Warnings()[0];
        EXPECT_NE(w.find("\"DefaultLevelData/7.json\""), std::string::npos) << w;
        EXPECT_NE(w.find(std::string("\"") + r.field + "\""), std::string::npos) << w;
        EXPECT_NE(w.find(r.problem), std::string::npos) << w;
        // Comparing all the listed fields with an untouched record needs no case per row, and also
        // shows that damage to one field does not spill into another.
        const SlimeScriptableData fresh;
        EXPECT_FLOAT_EQ(d.velocityDecay, fresh.velocityDecay);
        EXPECT_FLOAT_EQ(d.physicsSpeed, fresh.physicsSpeed);
        EXPECT_EQ(d.isFixedDuringSwipe, fresh.isFixedDuringSwipe);
        EXPECT_EQ(d.flipProtectionLevel, fresh.flipProtectionLevel);
        EXPECT_EQ(d.ambientLightColor, fresh.ambientLightColor);
        EXPECT_FLOAT_EQ(d.fingerRadius, fresh.fingerRadius);
        EXPECT_FLOAT_EQ(d.stretchFactor, 0.3f) << "the good fields of the record still count";
    }
}

TEST_F(LevelRecordsTest, NestedFieldsUnknownFieldsAndWrongShapesAreNamedByTheirPath) {
    json record = {{"slimeMat", {{"smoothness", 3}, {"mainTx", "Honey"}, {"shinyness", 1}}},
                   {"lightData", {{"lightLocalRotation", json::array({0, 0, 0, 0})}, {"lightType", 2}}},
                   {"colour", 1}};
    SlimeScriptableData d;
    // Read returns the number of problems. The four are smoothness, shinyness, the zero rotation
    // and colour; mainTx and lightType are good and must still be taken.
    EXPECT_EQ(d.Read(record, "x.json"), 4);
    const std::string all = AllWarnings();
    EXPECT_NE(all.find("\"slimeMat.smoothness\" is 3, outside 0..1"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown field \"slimeMat.shinyness\""), std::string::npos) << all;
    EXPECT_NE(all.find("\"lightData.lightLocalRotation\" has no length"), std::string::npos) << all;
    EXPECT_NE(all.find("unknown field \"colour\""), std::string::npos) << all;
    // A bad field inside a nested object does not discard the object, so both optionals are
    // filled.
    ASSERT_TRUE(d.slimeMat && d.lightData);
    EXPECT_EQ(d.slimeMat->mainTx, "Honey");
    EXPECT_EQ(d.lightData->lightType, LightData::kPoint);
    // A rotation of all zeros has no direction to normalise, so the field keeps the identity.
    EXPECT_EQ(static_cast<Quaternion>(d.lightData->lightLocalRotation), Quaternion::identity());

    Log::Clear();
    ChildElementScriptableData kind;
    json deco = {{"childMaterials", json::array({json{{"mainTx", "Bead"}}, 5})}, {"childCount", -3}};
    // The two problems are the 5 among the materials and the negative childCount, which falls back
    // to 1000. The broken material leaves an empty slot, so later entries would keep their index.
    EXPECT_EQ(kind.Read(deco, "k.json"), 2);
    ASSERT_EQ(kind.childMaterials.size(), 2u) << "a broken entry keeps its slot";
    EXPECT_TRUE(kind.childMaterials[0]);
    EXPECT_FALSE(kind.childMaterials[1]);
    EXPECT_EQ(kind.childCount, 1000);
    EXPECT_NE(AllWarnings().find("\"childMaterials[1]\" is 5, not an object"), std::string::npos) << AllWarnings();
}

TEST_F(LevelRecordsTest, AMissingOrBrokenFileGivesANewRecordWithAWarning) {
    // Starts as true so that the check below proves Load wrote false.
    bool found = true;
    SlimeScriptableData d = SlimeScriptableData::Load("DefaultLevelData/0", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(AllWarnings(), "Missing level record: DefaultLevelData/0\n");
    EXPECT_FALSE(d.lightData);
    EXPECT_FALSE(d.slimeMat);
    EXPECT_FLOAT_EQ(d.stretchFactor, 0.49f) << "a new record is the default sheet, not a dead one";
    EXPECT_FLOAT_EQ(d.physicsSpeed, 1);
    EXPECT_FALSE(ChildElementScriptableData::Load("DefaultChildData/99"));

    // Not JSON, and JSON that is not an object.
    const std::string dir = ::testing::TempDir() + "/gloop_records";
    std::filesystem::create_directories(dir + "/DefaultLevelData");
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete before they are loaded.
        std::ofstream(dir + "/DefaultLevelData/1.json") << "{\"velocityDecay\": 0.1,";
        std::ofstream(dir + "/DefaultLevelData/2.json") << "[1, 2, 3]";
    }
    // The root moves to the scratch folder only now, after the missing file checks above have used
    // the usual one.
    Resources::SetRoot(dir);
    Log::Clear();
    SlimeScriptableData::Load("DefaultLevelData/1", &found);
    EXPECT_FALSE(found);
    SlimeScriptableData::Load("DefaultLevelData/2", &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(AllWarnings(),
              "Damaged level record \"DefaultLevelData/1.json\": not a JSON object\n"
              "Damaged level record \"DefaultLevelData/2.json\": not a JSON object\n");
}

TEST(RecordReaderTest, Base64RoundTripsAndRefusesOtherText) {
    // Lengths 0 to 4 cover each remainder of division by 3, and so endings with no, one and two
    // padding characters.
    for (size_t n : {0u, 1u, 2u, 3u, 4u, 255u}) {
        std::vector<uint8_t> bytes(n);
        // The cast wraps at 256: i = 7 gives 270, stored as 14. Because 37 is odd, the 255 bytes
        // of the longest case are all different.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        std::vector<uint8_t> back;
        ASSERT_TRUE(record::DecodeBase64(record::EncodeBase64(bytes), back));
        EXPECT_EQ(back, bytes);
    }
    std::vector<uint8_t> out;
    EXPECT_TRUE(record::DecodeBase64("TWFu", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "Man");
    // In order: a length that is not a multiple of four, padding before the end, a character
    // outside the alphabet, nothing but padding, and a trailing newline.
    for (const char* bad : {"TWF", "TW=u", "T!Fu", "====", "TWFu\n"})
        EXPECT_FALSE(record::DecodeBase64(bad, out)) << bad;
}

// Damaged copies of the shipped records, read and then played: the reader reports and the
// level runs, whatever the damage.
class LevelFuzzTest : public test::EngineTest {
protected:
    // Builds by hand the small scene the level runs in. GameManager is added last, when the mesh
    // components and the two child objects already exist.
    void SetUp() override {
        test::EngineTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform()->localPosition = Vector3(0, 0, -17);
        cam->AddComponent<Camera>();
        GameObject* light = GameObject::Create("DirectionalLight");
        light->AddComponent<Light>();
        slime = GameObject::Create("Slime");
        slime->AddComponent<MeshFilter>();
        slime->AddComponent<MeshRenderer>()->SetSharedMaterial(
            Resources::Load<Material>("DefaultMaterials/LevelSlime"));
        GameObject::Create("SlimeMove")->transform()->SetParent(slime->transform(), false);
        GameObject::Create("Childrens")->transform()->SetParent(slime->transform(), false);
        gm = slime->AddComponent<GameManager>();
    }
    GameObject* slime = nullptr;
    GameManager* gm = nullptr;
};

// Works on its own copy and returns it. An object's field is touched one time in four, then either
// replaced outright or mutated in turn; a plain value reached that way is replaced half the time,
// so it changes with a chance of 1/4 * (1/3 + 1/3) = 1/6. Array elements are swapped whole,
// without recursion.
json Mutate(json value, std::mt19937& rng) {
    // Wrong types sit beside numbers that are hard to convert: 1e308 is beyond the range of float,
    // and 4294967296 is one more than 32 unsigned bits can hold.
    const json replacements[] = {json(),         json(true),        json(-1),
                                 json(1e308),    json(-1e308),      json(0.5),
                                 json("x"),      json::array(),     json::array({1, 2, 3, 4, 5}),
                                 json::object(), json(4294967296LL)};
    // Both bounds are inclusive, hence the minus one.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(replacements)) - 1);
    if (value.is_object()) {
        for (auto& [k, v] : value.items())
            if (rng() % 4 == 0) v = rng() % 3 == 0 ? replacements[pick(rng)] : Mutate(v, rng);
        if (rng() % 8 == 0) value["unknown" + std::to_string(rng() % 10)] = replacements[pick(rng)];
    } else if (value.is_array()) {
        for (auto& v : value)
            if (rng() % 3 == 0) v = replacements[pick(rng)];
        // The empty check matters because size() - 1 would wrap around on an empty array.
        if (rng() % 5 == 0 && !value.empty()) value.erase(value.size() - 1);
    } else if (rng() % 2 == 0) {
        value = replacements[pick(rng)];
    }
    return value;
}

TEST_F(LevelFuzzTest, DamagedRecordsNeverCrashTheReaderOrTheLevel) {
    // A fixed seed lets a failing round be repeated with the same damage.
    std::mt19937 rng(20240611);
    const int levels = LevelCount();
    int warned = 0;
    for (int round = 0; round < 300; ++round) {
        // Rounds cycle through the levels: with 24 of them, round 23 uses level 24 and round 24
        // starts again at level 1.
        const int n = 1 + round % levels;
        std::shared_ptr<TextAsset> text = Resources::Load<TextAsset>("DefaultLevelData/" + std::to_string(n));
        ASSERT_TRUE(text);
        std::string bytes = text->text;
        json record;
        // One round in five, 60 of the 300, damages the raw bytes; the others change values inside
        // valid JSON.
        if (round % 5 == 4) {
            // Raw damage: bytes flipped or the file cut short.
            for (int k = 0; k < 4; ++k) bytes[rng() % bytes.size()] = static_cast<char>(rng() % 256);
            if (rng() % 2) bytes.resize(rng() % bytes.size());
            // With exceptions turned off, broken text gives a discarded value. Such rounds, and
            // those whose result is not an object, end here because there is no record to read.
            record = json::parse(bytes, nullptr, false);
            if (record.is_discarded() || !record.is_object()) continue;
        } else {
            record = Mutate(json::parse(bytes), rng);
        }
        Log::Clear();
        SlimeScriptableData d;
        // Adds 1 for a round with at least one problem, however many Read counted.
        warned += d.Read(record, "fuzz.json") > 0;
        // The same GameManager serves all rounds, so each record is applied over whatever the one
        // before left behind.
        SlimeLevelData(*gm).Apply(*gm, d);
        ASSERT_TRUE(gm->sheet.built());
        // The frames let the sheet move with the damaged settings before its depth is checked for
        // NaN, infinity and excessive size.
        Engine::Frames(2);
        EXPECT_TRUE(std::isfinite(gm->sheet.MaxDepth()));
        EXPECT_LE(gm->sheet.MaxDepth(), 6.0f);
    }
    EXPECT_GT(warned, 100) << "the damage was mostly noticed";
}

TEST_F(LevelFuzzTest, DamagedDecorationKindsNeverCrashThePlacement) {
    std::mt19937 rng(7);
    // No level record is applied in this test, so Init is called directly before decorations are
    // placed.
    gm->Init();
    for (int round = 0; round < 100; ++round) {
        const int k = 1 + round % 5;
        std::shared_ptr<TextAsset> text = Resources::Load<TextAsset>("DefaultChildData/" + std::to_string(k));
        ASSERT_TRUE(text);
        json record = Mutate(json::parse(text->text), rng);
        ChildElementScriptableData kind;
        kind.Read(record, "fuzz.json");
        // The kind goes in as the current decoration first, and the placement is then run on it.
        gm->childData = std::make_shared<DecoElement>(DecoElementData(kind));
        gm->CreateAllChildObjects();
        // Placement may create fewer copies than asked but not more, so copies from earlier rounds
        // must not pile up past the count. The max keeps the limit at 0 for a negative count.
        EXPECT_LE(static_cast<int>(gm->childObjects.size()), std::max(0, kind.childCount));
        Engine::Frames(1);
    }
}

}  // namespace
}  // namespace gloop
