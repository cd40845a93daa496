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

// A component for the tests to fill from JSON. The defaults of speed, count and counts are not
// zero, so a field that kept its default can be told from one that was zeroed.
class Holder : public Behaviour {
public:
    float speed = 1;
    int count = 5;
    std::vector<int> counts{1};
    Vector3 offset{};
    Ref<GameObject> target;
    Ref<Holder> peer;
    // Records what Awake saw, because a check made after the load could not tell whether the
    // reference was set in time.
    bool targetSeenInAwake = false;
    // Each call passes the field itself, so a value that does not fit leaves the default standing.
    // GetRef takes a path from the JSON, and the object it names may come later in the file.
    void ReadFields(const Fields& f) override {
        f.Get("speed", speed);
        f.Get("count", count);
        f.Get("counts", counts);
        f.Get("offset", offset);
        f.GetRef("target", target);
        f.GetRef("peer", peer);
    }
    void Awake() override { targetSeenInAwake = static_cast<bool>(target); }
    // Returning false says the message was not handled. SendMessage relies on this to warn when no
    // component answers.
    bool OnMessage(const std::string& name, const MessageArg& arg) override {
        if (name != "SetSpeed") return false;
        speed = arg.AsFloat();
        return true;
    }
};

class SceneTest : public test::EngineTest {
protected:
    // The folders come first because Write does not create them, and the engine is pointed at the
    // root once the files are there. The type must be registered before a scene loads, or "Holder"
    // would be as unknown as "NoSuchType".
    void SetUp() override {
        EngineTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        root_ = fs::temp_directory_path() / ("gloop_scene_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Scenes");
        fs::create_directories(root_ / "Prefabs");
        // Hub points down to its own grandchild and across to an object listed after it. Other
        // carries the two faults: a target that does not exist and a type nobody registered.
        Write("Scenes/One.json", R"({"objects": [
            {"name": "Hub", "components": [{"type": "Holder", "speed": 4, "offset": [1, 2, 3],
                                            "target": "/Hub/Arm/Hand", "peer": "/Other"}],
             "children": [{"name": "Arm", "children": [{"name": "Hand", "position": [0, 1, 0]}]}]},
            {"name": "Other", "components": [{"type": "Holder", "target": "/Nowhere"}, {"type": "NoSuchType"}]}
        ]})");
        Write("Scenes/Two.json", R"({"objects": [{"name": "Fresh"}]})");
        // "Shine" has no leading slash, so it is looked up within the copy and not from the top of
        // the scene.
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
        // The engine shuts down before its assets folder is deleted.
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
    // The path names a game object, but the field is a reference to a Holder, so it resolves to
    // that component on the object.
    EXPECT_EQ(hub->peer.get(), GameObject::Find("/Other")->GetComponent<Holder>());
    EXPECT_EQ(SceneManager::activeSceneName(), "One");
    // A dangling reference and an unknown type are warnings; the rest of the scene loads.
    ASSERT_EQ(Log::Warnings().size(), 2u);
    // The Holder with the dangling target stands before NoSuchType in the file, yet its warning
    // comes second: references are resolved after the components have been created.
    EXPECT_NE(Log::Warnings()[0].find("NoSuchType"), std::string::npos);
    EXPECT_NE(Log::Warnings()[1].find("/Nowhere"), std::string::npos);
}

TEST_F(SceneTest, SceneSwitchHappensAtFrameEndAndKeepsPersistentObjects) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    GameObject* keeper = GameObject::Create("Bridge");
    KeepAcrossSceneLoads(keeper);
    // Held as a Ref because the object is destroyed below: a Ref then tests false, while a raw
    // pointer would dangle.
    Ref<GameObject> hub = GameObject::Find("/Hub");
    SceneManager::LoadScene("Two");
    EXPECT_TRUE(hub) << "the switch waits for the frame's end";
    Engine::Frames(1);
    EXPECT_FALSE(hub);
    EXPECT_NE(GameObject::Find("/Fresh"), nullptr);
    // The same pointer as before, so the object was carried over and not made anew.
    EXPECT_EQ(GameObject::Find("/Bridge"), keeper);
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
}

TEST_F(SceneTest, UnknownOrUnsafeSceneNamesWarnAndKeepTheCurrentScene) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    // From the Scenes folder, "../Scenes/One" would lead back to a file that exists, so it must be
    // refused for its form and not because it is missing.
    for (const char* name : {"Missing", "../Scenes/One", "/etc/passwd", ""}) {
        SCOPED_TRACE(name);
        Log::Clear();
        SceneManager::LoadScene(name);
        // A bad request must not take effect at the frame's end either, nor add a second warning
        // there.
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
    // Each copy has to find its own Shine. A lookup across the whole scene could give both copies
    // the same one.
    EXPECT_EQ(ha->target->transform()->parent(), a->transform());
    EXPECT_EQ(hb->target->transform()->parent(), b->transform());
    EXPECT_EQ(hb->speed, 10);
    // Copying a live object must redirect references as well: the target of c is the Shine under
    // c, not the one under a. Changed values such as the speed come along.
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
    // Holder returns false for this name, so nothing on the object answers and one warning
    // follows.
    hub->SendMessage("Nobody");
    EXPECT_EQ(Log::Warnings().size(), 1u);
}

// Numbers that do not fit the field (converting them would be undefined) keep the default.
TEST_F(SceneTest, OutOfRangeNumbersKeepTheFieldDefaultWithAWarning) {
    // An int ends at 2147483647, so 1e10 and 3000000000 do not fit, and a float ends near 3.4e38,
    // so 1e39 does not. In C everything fits: 2.7 loses its fraction and becomes 2, without a
    // warning.
    Write("Scenes/Big.json", R"({"objects": [
        {"name": "A", "components": [{"type": "Holder", "count": 1e10, "speed": 1e39, "offset": [1e39, 0, 0],
                                      "counts": [1, 3000000000]}]},
        {"name": "B", "components": [{"type": "Holder", "count": -3000000000}]},
        {"name": "C", "components": [{"type": "Holder", "count": 2.7, "speed": -1e38, "counts": [2, -7]}]}
    ]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Big"));
    auto* a = GameObject::Find("/A")->GetComponent<Holder>();
    EXPECT_EQ(a->count, 5);
    EXPECT_EQ(a->speed, 1);
    EXPECT_EQ(a->offset, Vector3());
    EXPECT_EQ(a->counts, std::vector<int>{1});
    EXPECT_EQ(GameObject::Find("/B")->GetComponent<Holder>()->count, 5);
    auto* c = GameObject::Find("/C")->GetComponent<Holder>();
    EXPECT_EQ(c->count, 2);
    EXPECT_EQ(c->speed, -1e38f);
    EXPECT_EQ(c->counts, (std::vector<int>{2, -7}));
    EXPECT_EQ(Log::Warnings().size(), 4u);  // count, speed and counts of A; count of B (offset: wrong shape)
}

TEST_F(SceneTest, PrefabsThatIncludeThemselvesAreRefusedByName) {
    Write("Prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "Prefabs/Loop"}]})");
    Write("Prefabs/Ping.json", R"({"name": "Ping", "children": [{"prefab": "Prefabs/Pong"}]})");
    Write("Prefabs/Pong.json", R"({"name": "Pong", "children": [{"prefab": "Prefabs/Ping"}]})");
    Write("Scenes/Cycles.json", R"({"objects": [{"prefab": "Prefabs/Loop"}, {"prefab": "Prefabs/Ping"}]})");
    ASSERT_TRUE(SceneManager::LoadSceneNow("Cycles"));
    // Only the repeated child is dropped, and the outer Loop object stays.
    EXPECT_EQ(GameObject::Find("/Loop")->transform()->childCount(), 0);
    // Pong is not a repeat yet, so it is built. The chain is cut one step later, where Ping would
    // come round again.
    EXPECT_NE(GameObject::Find("/Ping/Pong"), nullptr);
    ASSERT_EQ(Log::Warnings().size(), 2u);
    EXPECT_NE(Log::Warnings()[0].find("Prefabs/Loop -> Prefabs/Loop"), std::string::npos) << Log::Warnings()[0];
    EXPECT_NE(Log::Warnings()[1].find("Prefabs/Ping -> Prefabs/Pong -> Prefabs/Ping"), std::string::npos)
        << Log::Warnings()[1];
}

TEST_F(SceneTest, DeepNestingIsCappedWithAWarning) {
    // Builds a chain of single children. Two levels give an object n whose only child is another n
    // with an empty list of children.
    auto nested = [](int levels) {
        std::string open, close;
        for (int i = 0; i < levels; ++i) {
            open += R"({"name": "n", "children": [)";
            close += "]}";
        }
        return R"({"objects": [)" + open + close + "]}";
    };
    Write("Scenes/Deep.json", nested(120));
    ASSERT_TRUE(SceneManager::LoadSceneNow("Deep"));
    // One warning for the whole cut, not one for each of the 20 levels left out.
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("nested deeper"), std::string::npos);
    int depth = 0;
    // Counts the top object as 1 and follows the first child down. Of 120 levels, 100 remain.
    for (Transform* t = GameObject::Find("/n")->transform(); t; t = t->childCount() ? t->GetChild(0) : nullptr) ++depth;
    EXPECT_EQ(depth, 100);
    // Far deeper: refused before any recursive walk of the document could run out of stack.
    Write("Scenes/Deeper.json", nested(30000));
    std::string error;
    // Unlike the 120 levels, which load in shortened form, this document is refused as a whole,
    // with the reason in the error string.
    EXPECT_FALSE(SceneManager::LoadSceneNow("Deeper", &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST_F(SceneTest, OnlySceneFilesAreScenesAndAMissOneListsThem) {
    Write("Scenes/BuildSettings.json", R"({"scenes": ["One", "Two"]})");
    Write("Scenes/Notes.json", R"({"todo": 1})");
    // BuildSettings is left out of the list, but Notes is in it although it holds no objects: it
    // is turned down only when loaded.
    EXPECT_EQ(SceneManager::sceneNames(), (std::vector<std::string>{"Notes", "One", "Two"}));
    for (const char* name : {"BuildSettings", "Notes", "Three"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(SceneManager::LoadSceneNow(name, &error));
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    SceneManager::LoadSceneNow("Three", &error);
    EXPECT_NE(error.find("One, Two"), std::string::npos) << error;
    Log::Clear();
    // LoadScene has no error string to fill, so the reason goes to the log instead.
    SceneManager::LoadScene("Three");
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_EQ(Log::Warnings()[0].find("build settings"), std::string::npos) << Log::Warnings()[0];
}

}  // namespace
}  // namespace gloop
