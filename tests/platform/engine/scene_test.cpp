// Scenes and prefabs from JSON: fields, references by path, scene switches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

class Holder : public Behaviour {
public:
    float speed = 1;
    Vector3 offset{};
    Ref<GameObject> target;
    Ref<Holder> peer;
    bool targetSeenInAwake = false;
    void ReadFields(const Fields& f) override {
        f.Get("speed", speed);
        f.Get("offset", offset);
        f.GetRef("target", target);
        f.GetRef("peer", peer);
    }
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
    bool OnMessage(const std::string& name, const MessageArg& arg) override {
        if (name != "SetSpeed") return false;
        speed = arg.AsFloat();
        return true;
    }
};

class SceneTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        root_ = fs::temp_directory_path() / ("gloop_scene_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Scenes");
        fs::create_directories(root_ / "Prefabs");
        Write("Scenes/One.json", R"({"objects": [
            {"name": "Hub", "components": [{"type": "Holder", "speed": 4, "offset": [1, 2, 3],
                                            "target": "/Hub/Arm/Hand", "peer": "/Other"}],
             "children": [{"name": "Arm", "children": [{"name": "Hand", "position": [0, 1, 0]}]}]},
            {"name": "Other", "components": [{"type": "Holder", "target": "/Nowhere"}, {"type": "NoSuchType"}]}
        ]})");
        Write("Scenes/Two.json", R"({"objects": [{"name": "Fresh"}]})");
        Write("Prefabs/Coin.json",
              R"({"name": "Coin", "components": [{"type": "Holder", "speed": 10, "target": "Shine"}],
                                      "children": [{"name": "Shine"}]})");
        EngineConfig config;
        config.assetsRoot = root_.string();
        Engine::Init(std::move(config));
        RegisterComponent<Holder>("Holder");
        Log::Clear();
    }
    void TearDown() override {
        EngineTest::TearDown();
        fs::remove_all(root_);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
    fs::path root_;
};

TEST_F(SceneTest, FieldsAndReferencesResolveBeforeAwake) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    auto* hub = GameObject::Find("/Hub")->GetComponent<Holder>();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->speed, 4);
    EXPECT_EQ(hub->offset, Vector3(1, 2, 3));
    EXPECT_EQ(hub->target.get(), GameObject::Find("/Hub/Arm/Hand"));
    EXPECT_TRUE(hub->targetSeenInAwake);
    EXPECT_EQ(hub->peer.get(), GameObject::Find("/Other")->GetComponent<Holder>());
    EXPECT_EQ(SceneManager::activeSceneName(), "One");
    // A dangling reference and an unknown type are warnings; the rest of the scene loads.
    ASSERT_EQ(Log::Warnings().size(), 2u);
    EXPECT_NE(Log::Warnings()[0].find("NoSuchType"), std::string::npos);
    EXPECT_NE(Log::Warnings()[1].find("/Nowhere"), std::string::npos);
}

TEST_F(SceneTest, SceneSwitchHappensAtFrameEndAndKeepsPersistentObjects) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    GameObject* keeper = GameObject::Create("Bridge");
    KeepAcrossSceneLoads(keeper);
    Ref<GameObject> hub = GameObject::Find("/Hub");
    SceneManager::LoadScene("Two");
    EXPECT_TRUE(hub) << "the switch waits for the frame's end";
    Engine::Frames(1);
    EXPECT_FALSE(hub);
    EXPECT_NE(GameObject::Find("/Fresh"), nullptr);
    EXPECT_EQ(GameObject::Find("/Bridge"), keeper);
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
}

TEST_F(SceneTest, UnknownOrUnsafeSceneNamesWarnAndKeepTheCurrentScene) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    for (const char* name : {"Missing", "../Scenes/One", "/etc/passwd", ""}) {
        SCOPED_TRACE(name);
        Log::Clear();
        SceneManager::LoadScene(name);
        Engine::Frames(1);
        EXPECT_EQ(SceneManager::activeSceneName(), "One");
        EXPECT_EQ(Log::Warnings().size(), 1u);
    }
    EXPECT_NE(GameObject::Find("/Hub"), nullptr);
}

TEST_F(SceneTest, PrefabReferencesResolveInsideTheNewCopy) {
    auto prefab = Resources::Load<Prefab>("Prefabs/Coin");
    ASSERT_TRUE(prefab);
    GameObject* a = Instantiate(*prefab);
    GameObject* b = Instantiate(*prefab);
    auto* ha = a->GetComponent<Holder>();
    auto* hb = b->GetComponent<Holder>();
    EXPECT_EQ(ha->target->transform()->parent(), a->transform());
    EXPECT_EQ(hb->target->transform()->parent(), b->transform());
    EXPECT_EQ(hb->speed, 10);
    GameObject* c = Instantiate(a);
    EXPECT_EQ(c->name, "Coin(Clone)");
    EXPECT_EQ(c->GetComponent<Holder>()->speed, 10);
    EXPECT_EQ(c->GetComponent<Holder>()->target->transform()->parent(), c->transform());
}

TEST_F(SceneTest, MessagesReachAnsweringComponentsAndWarnOtherwise) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    GameObject* hub = GameObject::Find("/Hub");
    hub->SendMessage("SetSpeed", MessageArg(7));
    EXPECT_EQ(hub->GetComponent<Holder>()->speed, 7);
    Log::Clear();
    hub->SendMessage("Nobody");
    EXPECT_EQ(Log::Warnings().size(), 1u);
}

}  // namespace
}  // namespace gloop
