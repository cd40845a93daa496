// Background scene loads: which files a scene brings, progress over frames, waiting for files
// still arriving, and later requests replacing earlier ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

// Arrivals a test steers: withholds every scene but the listed ones until released.
struct FakeArrivals : Resources::AssetArrivals {
    uint64_t* present;
    uint64_t expected;
    bool* released;
    FakeArrivals(uint64_t* p, uint64_t e, bool* r) : present(p), expected(e), released(r) {}
    void Bytes(uint64_t& p, uint64_t& e) const override {
        p = *present;
        e = expected;
    }
    bool SceneReady(const std::string& scene) const override { return *released || scene == "Small"; }
};

class SceneLoadTest : public test::EngineTest {
protected:
    // The files are written once: noise pictures take a while to encode.
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("gloop_scene_load_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        for (const char* d : {"Scenes", "Pictures", "Pictures/Set", "Materials", "Sounds"})
            fs::create_directories(root_ / d);
        // The budget is in file bytes, so the big pictures are noise, which does not compress.
        WritePng("Pictures/big_a.png", 700);
        WritePng("Pictures/big_b.png", 700);
        WritePng("Pictures/Set/one.png", 8);
        WritePng("Pictures/Set/two.png", 8);
        WritePng("Pictures/by_material.png", 8);
        WritePng("Pictures/unused.png", 8);
        Write("Materials/Glossy.json",
              R"({"shader": "Standard", "textures": {"_MainTex": {"path": "Pictures/by_material"}}})");
        Write("Scenes/Big.json", R"({"objects": [
            {"name": "A", "components": [{"type": "Image", "sprite": "Pictures/big_a", "other": "/A"}]},
            {"name": "B", "components": [{"type": "Image", "sprite": "Pictures/big_b.png", "text": "Loading..."}]},
            {"name": "C", "components": [{"type": "Any", "folder": "Pictures/Set", "material": "Materials/Glossy",
                                          "escape": "../outside", "list": ["Pictures/Set/one", "Nothing/here"]}]}
        ]})");
        Write("Scenes/Small.json", R"({"objects": [{"name": "Tiny"}]})");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    void SetUp() override {
        EngineTest::SetUp();
        EngineConfig config;
        config.assetsRoot = root_.string();
        Engine::Init(std::move(config));
        Log::Clear();
    }
    static void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    static void WritePng(const std::string& rel, int side) {
        Texture2D t(side, side, Color::white());
        uint32_t x = 12345;
        for (int y = 0; y < side; ++y)
            for (int i = 0; i < side; ++i) {
                x = x * 1103515245u + 12345u;  // noise does not compress, so the file is big
                t.SetPixel(i, y, Color{(x >> 8 & 255) / 255.0f, (x >> 16 & 255) / 255.0f, 0.5f, 1});
            }
        auto bytes = t.EncodeToPNG();
        std::ofstream(root_ / rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    static fs::path root_;
};
fs::path SceneLoadTest::root_;

TEST_F(SceneLoadTest, SceneBringsTheFilesItsStringsAndItsMaterialsName) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Resources::ReadBytes("Scenes/Big.json", bytes));
    auto files = detail::SceneAssetFiles(nlohmann::json::parse(bytes.begin(), bytes.end()));
    std::vector<std::string> paths;
    for (auto& f : files) paths.push_back(f.path);
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Materials/Glossy.json", "Pictures/Set/one.png", "Pictures/Set/two.png",
                                        "Pictures/big_a.png", "Pictures/big_b.png", "Pictures/by_material.png"}));
    for (auto& f : files) EXPECT_EQ(f.bytes, fs::file_size(root_ / f.path)) << f.path;
}

TEST_F(SceneLoadTest, ProgressRisesOverFramesUntilTheSceneIsIn) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Small"));
    auto load = SceneManager::LoadSceneAsync("Big");
    ASSERT_NE(load, nullptr);
    float last = -1;
    int frames = 0;
    while (!load->isDone() && frames < 20) {
        EXPECT_EQ(SceneManager::activeSceneName(), "Small") << "the old scene runs while the new one loads";
        Engine::Frames(1);
        ++frames;
        EXPECT_GE(load->progress(), last);
        last = load->progress();
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Big");
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(load->bytesDecoded(), load->bytesTotal());
    // One frame scans, then the two big pictures cannot share a frame's budget.
    ASSERT_GT(fs::file_size(root_ / "Pictures/big_a.png") * 2, SceneLoad::kDecodeBytesPerFrame);
    EXPECT_GE(frames, 3);
    EXPECT_FLOAT_EQ(SceneManager::loadProgress(), 1.0f);
}

TEST_F(SceneLoadTest, AnUnknownSceneIsAWarningAndNoLoad) {
    for (int index : {-1, 99}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(SceneManager::LoadSceneAsync(index), nullptr);
    }
    EXPECT_EQ(SceneManager::LoadSceneAsync("Nope"), nullptr);
    EXPECT_EQ(SceneManager::LoadSceneAsync("../Scenes/Big"), nullptr);
    EXPECT_EQ(Log::Warnings().size(), 4u);
}

TEST_F(SceneLoadTest, ALaterLoadCancelsTheEarlierOne) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Small"));
    auto first = SceneManager::LoadSceneAsync("Big");
    Engine::Frames(1);
    SceneManager::LoadScene("Small");
    EXPECT_TRUE(first->cancelled());
    Engine::Frames(3);
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");

    auto second = SceneManager::LoadSceneAsync("Big");
    auto third = SceneManager::LoadSceneAsync("Small");
    EXPECT_TRUE(second->cancelled());
    Engine::Frames(4);
    EXPECT_TRUE(third->isDone());
}

TEST_F(SceneLoadTest, FilesStillArrivingHoldTheSwitchAndShowTheirShare) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Small"));
    uint64_t present = 0;
    bool released = false;
    Resources::SetArrivals(std::make_unique<FakeArrivals>(&present, 1000, &released));

    // A plain load waits for the files, and the loading bar can read how far they are.
    SceneManager::LoadScene("Big");
    Engine::Frames(5);
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");
    present = 250;
    EXPECT_FLOAT_EQ(SceneManager::loadProgress(), 0.25f);
    released = true;
    Engine::Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Big");

    // A background load spends the arrival share on the download, the rest on decoding.
    released = false;
    present = 500;
    ASSERT_TRUE(SceneManager::LoadSceneNow("Small"));
    auto big = SceneManager::LoadSceneAsync("Big");
    Engine::Frames(3);
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");
    EXPECT_FLOAT_EQ(big->progress(), SceneLoad::kArrivalShare * 0.5f);
    EXPECT_FLOAT_EQ(SceneManager::loadProgress(), big->progress());
    released = true;
    for (int i = 0; i < 10 && !big->isDone(); ++i) {
        Engine::Frames(1);
        EXPECT_GE(big->progress(), SceneLoad::kArrivalShare * 0.5f);
    }
    EXPECT_TRUE(big->isDone());

    // A scene ready from the start never waits: the menu of a page still downloading.
    released = false;
    SceneManager::LoadScene("Small");
    Engine::Frames(1);
    EXPECT_EQ(SceneManager::activeSceneName(), "Small");
}

TEST_F(SceneLoadTest, DecodedPicturesAreCachedForTheSceneToUse) {
    auto load = SceneManager::LoadSceneAsync("Big");
    for (int i = 0; i < 10 && !load->isDone(); ++i) Engine::Frames(1);
    ASSERT_TRUE(load->isDone());
    // Nothing in the scene holds them (its component types are unknown here), yet the load
    // put them in the cache; an unreferenced picture was never read.
    EXPECT_GE(Resources::cachedCount(), 5u);
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

}  // namespace
}  // namespace gloop
