// The shipped content through the SlimeLab scene: presets, meshes, rings, and a real touch
// from the screen through the ray cast into the deformer.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <tuple>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "common/alloc_counter.h"
#include "common/engine_fixture.h"
#include "deform/additional_settings.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "deform/mesh_deformer_input.h"
#include "deform/register.h"
#include "deform/slime_settings.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop::test {
namespace {

// Loads the SlimeLab scene for each test and keeps the preset table and the deformer found in it.
// No frame has run when a test starts, so the start preset is not yet applied and the deformer is
// not yet active.
class SlimeLabTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Scenes name their components by type, so the types have to be registered before the
        // scene is loaded.
        RegisterPlatformComponents();
        RegisterDeformComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("SlimeLab"));
        table_ = SlimeSettings::Instance;
        deformer_ = MeshDeformer::Instance;
        ASSERT_NE(table_, nullptr);
        ASSERT_NE(deformer_, nullptr);
    }

    // Builds a frame of input from finger ids and positions given as fractions of a 720 by 1280
    // screen: {0.5, 0.5} becomes pixel (360, 640). All fingers of one call share the same phase,
    // and their order in the list is the order the driver sees.
    static InputFrame Touches(const std::vector<std::pair<int, Vector2>>& fingers, TouchPhase phase) {
        InputFrame in;
        for (auto& [id, at] : fingers) {
            Finger t;
            t.id = id;
            t.phase = phase;
            t.position = {at.x * 720, at.y * 1280};
            in.fingers.push_back(t);
        }
        return in;
    }

    // Reads a component's internal state through its own dump, so the tests can check values such
    // as the current preset or the number of captured vertices.
    nlohmann::json State(Component* c) {
        nlohmann::json out;
        DumpWriter w(out);
        c->DumpState(w);
        return out;
    }

    SlimeSettings* table_ = nullptr;
    MeshDeformer* deformer_ = nullptr;
};

TEST_F(SlimeLabTest, ShippedTableCoversTheModesWithDistinctPresets) {
    const auto& presets = table_->slimeSettings;
    // Index 31 is read below, so a shorter table has to stop the test here.
    ASSERT_GE(presets.size(), 32u);
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    const SlimeSetting& plain = presets[0];
    EXPECT_FALSE(plain.isWater || plain.isWater2 || plain.additionalSettings);
    EXPECT_EQ(table_->meshSettings[presets[31].meshNumber].name, "Canvas");
    EXPECT_FALSE(presets[31].additionalSettings);

    // Two presets with the same values in this key fall together in the set, and the size check
    // below then fails. The two water factors count only by their sum, and effect sets are
    // compared by identity, not by content.
    std::set<std::tuple<float, float, float, float, bool, bool, bool, int, AdditionalSettings*>> distinct;
    bool water1 = false, water2 = false, is3d = false, wave = false, click = false, kick = false, worms = false,
         bubbles = false;
    for (size_t i = 0; i < presets.size(); ++i) {
        SCOPED_TRACE(i);
        const SlimeSetting& p = presets[i];
        ASSERT_GE(p.meshNumber, 0);
        ASSERT_LT(p.meshNumber, static_cast<int>(table_->meshSettings.size()));
        distinct.insert({p.springForce, p.damping, p.followFinger, p.waterFactor + p.waterFactor2, p.isWater,
                         p.isWater2, p.isActiveTouchMove, p.meshNumber, p.additionalSettings.get()});
        // Each flag stays true once some preset has set it, so the check at the end asks that
        // every mode occurs somewhere in the table.
        water1 |= p.isWater;
        water2 |= p.isWater2;
        is3d |= p.is3d;
        if (AdditionalSettings* a = p.additionalSettings.get()) {
            wave |= a->isWave;
            click |= a->isClickWave;
            kick |= a->isFingerUpForce;
            worms |= a->isWorms;
            bubbles |= a->isBubbles;
        }
    }
    EXPECT_EQ(distinct.size(), presets.size());
    EXPECT_TRUE(water1 && water2 && is3d && wave && click && kick && worms && bubbles);
}

TEST_F(SlimeLabTest, ShippedMeshPresetsHavePinnedBordersAndConsistentRings) {
    for (const MeshSettings& m : table_->meshSettings) {
        SCOPED_TRACE(m.name);
        ASSERT_NE(m.mesh, nullptr);
        const size_t n = m.mesh->vertices.size();
        EXPECT_GE(n, 1200u);  // coins sit on vertices 400 to n - 400
        EXPECT_EQ(m.cloth_maxDistance.size(), n);
        EXPECT_EQ(m.cloth_collisionSphereDistance.size(), n);
        ASSERT_EQ(m.vertexNeighbors.size(), n);
        ASSERT_EQ(m.vertexNeighbors_2.size(), n);
        // Counts the border flags. The bounds that follow catch both a mesh whose rim was left
        // free and one with so much pinned that little could move.
        const size_t pinned = std::count(m.isVertexBorder->begin(), m.isVertexBorder->end(), 1);
        EXPECT_GT(pinned, 60u);
        EXPECT_LT(pinned, n / 4);
        // Edges of the triangles are exactly the first ring, both ways round.
        std::vector<std::set<int>> edges(n);
        const auto& t = m.mesh->triangles;
        // Taking a, then a + 1 modulo 3, visits the three sides of a triangle, and each side is
        // entered from both ends. An edge shared by two triangles is entered twice, which the sets
        // absorb.
        for (size_t k = 0; k + 2 < t.size(); k += 3)
            for (int a = 0; a < 3; ++a)
                edges[t[k + a]].insert(t[k + (a + 1) % 3]), edges[t[k + (a + 1) % 3]].insert(t[k + a]);
        for (size_t i = 0; i < n; ++i) {
            const auto& r1 = m.vertexNeighbors[i].neighborsIndexes;
            const auto& r2 = m.vertexNeighbors_2[i].neighborsIndexes;
            // Compared as a set, so the order of the stored neighbours does not matter.
            ASSERT_EQ(std::set<int>(r1.begin(), r1.end()), edges[i]) << i;
            for (int j : r2) {
                // The second ring must leave out the direct neighbours and the vertex itself, or a
                // vertex would count in both rings.
                ASSERT_FALSE(edges[i].count(j)) << i << " " << j;
                ASSERT_NE(j, static_cast<int>(i));
            }
            ASSERT_FALSE(r2.empty()) << i;
        }
    }
}

TEST_F(SlimeLabTest, TouchAtScreenCentreDeformsTheSlimeFromTheThirdFrame) {
    // Loading alone applies no preset; -1 stands for none until the first frame.
    EXPECT_EQ(State(table_)["current"], -1);
    const InputFrame centre = Touches({{0, {0.5f, 0.5f}}}, TouchPhase::Stationary);
    Engine::Frame(centre);
    EXPECT_EQ(State(table_)["current"], 0);  // the table applied its start preset
    EXPECT_FALSE(deformer_->enabled());      // inert until the activation routine has run
    Engine::Frame(centre);
    EXPECT_FALSE(deformer_->MeshTouched());
    EXPECT_TRUE(deformer_->enabled());  // enabled at the second frame end
    Engine::Frame(centre);
    EXPECT_TRUE(deformer_->MeshTouched());
    // The finger drifts right by 0.003 of the width each frame, about 63 pixels by the last one,
    // so the slime is dragged and not just pressed.
    for (int f = 0; f < 30; ++f) {
        InputFrame moved = Touches({{0, {0.5f + f * 0.003f, 0.5f}}}, TouchPhase::Moved);
        Engine::Frame(moved);
    }
    nlohmann::json s = State(deformer_);
    EXPECT_EQ(s["vertexCount"], table_->meshSettings[table_->slimeSettings[0].meshNumber].mesh->vertexCount());
    EXPECT_TRUE(s["touched"].get<bool>());
    EXPECT_GT(s["captured"].get<int>(), 20);
    EXPECT_GT(s["maxOffset"].get<float>(), 0.2f);
    // Border vertices must not move at all, hence the exact zero.
    EXPECT_EQ(s["borderMaxOffset"].get<float>(), 0.0f);
    // With no fingers in the input the captures end, and 300 frames give the springs time to bring
    // the surface back to within 0.01.
    Engine::Frames(300);
    s = State(deformer_);
    EXPECT_FALSE(s["touched"].get<bool>());
    EXPECT_EQ(s["captured"].get<int>(), 0);
    EXPECT_LT(s["maxOffset"].get<float>(), 0.01f);
}

TEST_F(SlimeLabTest, TouchDriverFeedsAtMostMaxTouchesAndIgnoresMisses) {
    auto* input = GameObject::Find("/Slime")->GetComponent<MeshDeformerInput>();
    input->maxTouches = 2;
    // The deformer is enabled at the end of the second frame, so the touches below reach a live
    // one.
    Engine::Frames(2);
    // Touch order is the platform's: the corner misses the slime's collider, finger 9 is
    // the third touch and beyond the limit.
    Engine::Frame(Touches({{4, {0.02f, 0.02f}}, {5, {0.45f, 0.5f}}, {9, {0.55f, 0.5f}}}, TouchPhase::Began));
    std::set<int> holders;
    // fingerId holds, for each vertex, the finger that has captured it, or -1 for none; the set
    // boils this down to the fingers that hold anything.
    for (int id : deformer_->fingerId)
        if (id != -1) holders.insert(id);
    // With a limit of 2 only touches 4 and 5 are looked at. The miss of finger 4 still uses up a
    // place, otherwise finger 9 would appear here as well.
    EXPECT_EQ(holders, std::set<int>{5});
}

TEST_F(SlimeLabTest, EveryShippedPresetAppliesAndSurvivesKneading) {
    for (int n = 0; n < static_cast<int>(table_->slimeSettings.size()); ++n) {
        SCOPED_TRACE(n);
        GameObject::Find("/SlimeSettings")->SendMessage("SetSettings", MessageArg(n));
        ASSERT_EQ(State(table_)["current"], n);
        // Applying a preset switches the deformer off at once; it must not step until the rebuilt
        // slime has been activated.
        EXPECT_FALSE(deformer_->enabled());
        Engine::Frames(2);  // the lab's slime activates itself after a rebuild
        ASSERT_TRUE(deformer_->enabled());
        // Three fingers knead for 60 frames. The first two move towards each other and pass at
        // about frame 12, when 0.45 + s meets 0.55 - s, so their areas overlap. The last frame
        // ends all three touches, and the 30 frames after it run free.
        for (int f = 0; f < 60; ++f) {
            const float s = f * 0.004f;
            Engine::Frame(Touches({{0, {0.45f + s, 0.5f}}, {1, {0.55f - s, 0.45f}}, {2, {0.5f, 0.6f - s}}},
                                  f < 59 ? TouchPhase::Moved : TouchPhase::Ended));
        }
        Engine::Frames(30);
        nlohmann::json st = State(deformer_);
        EXPECT_EQ(st["vertexCount"].get<int>(),
                  table_->meshSettings[table_->slimeSettings[n].meshNumber].mesh->vertexCount());
        EXPECT_EQ(st["borderMaxOffset"].get<float>(), 0.0f);
        EXPECT_TRUE(std::isfinite(st["maxOffset"].get<float>()));
        // A generous bound that a spring setting growing without limit would break.
        EXPECT_LT(st["maxOffset"].get<float>(), 5.0f);
    }
    // Checked after the loop, so a warning from any of the presets fails the test.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
}

TEST_F(SlimeLabTest, SteadyFramesOfTheDeformerAllocateNothing) {
    // Every effect and both water modes at once, four fingers, with lifts that start click
    // waves: the deformer's frame step, the touch driver and the late step.
    deformer_->isWater = deformer_->isWater2 = true;
    deformer_->waterFactor = 1;
    deformer_->waterFactor2 = 0.2f;
    // This set belongs to the loaded scene and is changed in place, then handed to the deformer
    // instead of the set of the start preset.
    auto* lively = GameObject::Find("/EffectSets/Lively")->GetComponent<AdditionalSettings>();
    lively->isBubbles = lively->isFingerUpForce = lively->isWorms = true;
    lively->wormsTime = lively->bubblesTime = 0;
    deformer_->adds = lively;
    auto* input = GameObject::Find("/Slime")->GetComponent<MeshDeformerInput>();
    // Lets the start preset and the activation run before the steps are called by hand.
    Engine::Frames(2);
    std::vector<InputFrame> frames;
    // All input is built beforehand, since filling the finger lists allocates and would spoil the
    // count.
    for (int f = 0; f < 120; ++f) {
        // Each cycle of 40 frames has 30 with four fingers and 10 with none, so the 120 frames
        // contain three lifts, at frames 30, 70 and 110.
        if (f % 40 >= 30) {
            frames.push_back(InputFrame{});
            continue;
        }
        const float s = (f % 40) * 0.003f;
        frames.push_back(
            Touches({{0, {0.4f + s, 0.5f}}, {1, {0.6f - s, 0.5f}}, {2, {0.5f, 0.4f + s}}, {3, {0.5f, 0.6f - s}}},
                    TouchPhase::Moved));
    }
    // The contact points come from ray casts made beforehand: the platform's ray cast is
    // not the deformer's to answer for.
    std::vector<std::vector<Vector3>> contacts;
    for (const InputFrame& in : frames) {
        contacts.emplace_back();
        for (const Finger& t : in.fingers) {
            RaycastHit hit;
            // Every ray has to hit, because contact k of a frame is later paired with finger k of
            // the same frame. A skipped miss would shift the ids.
            ASSERT_TRUE(Physics::Raycast(Camera::main()->ScreenPointToRay({t.position.x, t.position.y, 0}), hit));
            contacts.back().push_back(hit.point + Vector3::up() * input->forceOffset);
        }
    }
    // One step by hand in the order the deformer needs: input first, then Update, then the force
    // of each finger, then LateUpdate. Going round Engine::Frame keeps the allocations of the
    // other components out of the count.
    auto frame = [&](size_t f) {
        Input::SetFrame(frames[f]);
        deformer_->Update();
        for (size_t k = 0; k < contacts[f].size(); ++k)
            deformer_->AddDeformingForce(contacts[f][k], frames[f].fingers[k].id);
        deformer_->LateUpdate();
    };
    for (size_t f = 0; f < frames.size(); ++f) frame(f);  // warm-up: buffers reach their sizes
    // The setup above does not switch click waves on, so this makes sure that the shipped set does
    // and that the lifts exercise them.
    ASSERT_TRUE(lively->isClickWave);
    // Counting starts here, after the warm-up. The second pass replays the same frames, so the
    // buffers need no more room than they already have.
    AllocationScope scope;
    for (size_t f = 0; f < frames.size(); ++f) frame(f);
    EXPECT_EQ(scope.count(), 0u);
}

TEST_F(SlimeLabTest, EveryEffectPresetVisiblyDoesItsEffect) {
    // Each preset with an effect set, kneaded and let go the same way twice: once as shipped
    // and once with its effect set taken away. The drawn surface must differ visibly (by a
    // twentieth of a unit, about five pixels on the lab's screen) at some frame.
    auto* cloth = GameObject::Find("/Slime")->GetComponent<Cloth>();
    // Applies preset n afresh, which also throws away the motion of the run before, and records
    // the cloth surface after each of 240 frames. Two fingers swap places within 40 frames, from
    // 0.42 to 0.58 and back, end their touch in frame 40, and the rest is free motion.
    auto run = [&](int n, bool effects, std::vector<std::vector<Vector3>>& frames) {
        GameObject::Find("/SlimeSettings")->SendMessage("SetSettings", MessageArg(n));
        // Must follow SetSettings, which hands the preset's own effect set to the deformer.
        if (!effects) deformer_->adds = nullptr;
        Engine::Frames(2);
        frames.clear();
        for (int f = 0; f < 240; ++f) {
            const float s = std::min(f, 40) * 0.004f;
            const TouchPhase phase = f < 40 ? TouchPhase::Moved : TouchPhase::Ended;
            Engine::Frame(f <= 40 ? Touches({{0, {0.42f + s, 0.5f}}, {1, {0.58f - s, 0.46f}}}, phase) : InputFrame{});
            frames.push_back(cloth->vertices);
        }
    };
    int checked = 0;
    for (int n = 0; n < static_cast<int>(table_->slimeSettings.size()); ++n) {
        if (!table_->slimeSettings[n].additionalSettings) continue;
        SCOPED_TRACE(table_->slimeSettings[n].name);
        std::vector<std::vector<Vector3>> plain, shipped;
        run(n, false, plain);
        run(n, true, shipped);
        // The greatest distance between the two runs over all frames and vertices. Both runs get
        // identical input, so the effect set is what sets them apart.
        float most = 0;
        for (size_t f = 0; f < plain.size(); ++f) {
            ASSERT_EQ(plain[f].size(), shipped[f].size());
            for (size_t i = 0; i < plain[f].size(); ++i)
                most = std::max(most, Vector3::Distance(plain[f][i], shipped[f][i]));
        }
        EXPECT_GT(most, 0.05f);
        ++checked;
    }
    // Guards against passing with hardly any preset checked, since those without an effect set are
    // skipped.
    EXPECT_GE(checked, 8);
}

TEST_F(SlimeLabTest, StillFingerRestsOnEveryPreset) {
    // A finger held still on the slime: once its vertices have sunk in, none lets go and is
    // taken again, which would show as the slime pulsing under the finger (the 3D presets
    // did, while their frame did not match the dome's tilt).
    for (int n = 0; n < static_cast<int>(table_->slimeSettings.size()); ++n) {
        SCOPED_TRACE(table_->slimeSettings[n].name);
        GameObject::Find("/SlimeSettings")->SendMessage("SetSettings", MessageArg(n));
        Engine::Frames(2);
        const InputFrame still = Touches({{0, {0.5f, 0.52f}}}, TouchPhase::Stationary);
        // Lets the vertices sink in first; captures that change during these frames are not
        // counted.
        for (int f = 0; f < 30; ++f) Engine::Frame(still);
        // A copy, as the deformer goes on changing its own list.
        const std::vector<int> held = deformer_->fingerId;
        int lost = 0;
        for (int f = 0; f < 90; ++f) {
            Engine::Frame(still);
            // Adds one for each frame in which a vertex held by finger 0 at the start is not held
            // by it. Even a release that is made good in the next frame is therefore noticed.
            for (size_t i = 0; i < held.size(); ++i) lost += held[i] == 0 && deformer_->fingerId[i] != 0;
        }
        // Without a single captured vertex the check for losses would pass for no reason.
        EXPECT_GT(std::count(held.begin(), held.end(), 0), 0);
        EXPECT_EQ(lost, 0);
        // Lifts the finger, so that the next preset starts without a touch.
        Engine::Frame(InputFrame{});
        Engine::Frames(2);
    }
}

TEST_F(SlimeLabTest, TenThousandFramesOfRandomTenFingerKneadingStayFiniteAndReturnToRest) {
    // Ten fingers landing, wandering (now and then jumping) and lifting at random over the
    // whole screen, on the plain preset, then all let go: the drawn surface never holds a NaN,
    // never leaves the cloth's limits around the deformer's pose, and settles back at rest.
    auto* cloth = GameObject::Find("/Slime")->GetComponent<Cloth>();
    Engine::Frames(3);
    // A fixed seed repeats the same finger paths on every run, so a failing frame number can be
    // found again.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0, 1), step(-0.02f, 0.02f);
    struct Wanderer {
        bool down = false;
        Vector2 at;
    } fingers[10];
    for (int frame = 0; frame < 10000; ++frame) {
        InputFrame in;
        for (int id = 0; id < 10; ++id) {
            Wanderer& f = fingers[id];
            TouchPhase phase = TouchPhase::Moved;
            if (!f.down) {
                // A lifted finger lands with a chance of 5 in 100 per frame, and one that is down
                // lifts with 1 in 100. It is thus up for about 20 frames and down for about 100,
                // which keeps some eight of the ten on the screen.
                if (unit(random) > 0.05f) continue;
                f.down = true;
                f.at = {unit(random), unit(random)};
                phase = TouchPhase::Began;
            } else if (unit(random) < 0.01f) {
                // The lifting finger is still added to this frame with its last position, so the
                // driver sees the end phase before the finger disappears.
                f.down = false;
                phase = TouchPhase::Ended;
            } else {
                // Two moves in a hundred are ten times longer, up to a fifth of the screen at
                // once, to test a finger that leaps away from the vertices it holds.
                f.at += unit(random) < 0.02f ? Vector2{step(random) * 10, step(random) * 10}
                                             : Vector2{step(random), step(random)};
                // Keeps the finger on the screen, however far it has wandered.
                f.at = {std::clamp(f.at.x, 0.0f, 1.0f), std::clamp(f.at.y, 0.0f, 1.0f)};
            }
            Finger t;
            t.id = id;
            t.phase = phase;
            t.position = {f.at.x * 720, f.at.y * 1280};
            in.fingers.push_back(t);
        }
        Engine::Frame(in);
        // Every tenth frame is checked. A NaN would spread and persist, so it would still be
        // found.
        if (frame % 10) continue;
        const std::vector<Vector3>& pose = deformer_->deformingMesh->vertices;
        ASSERT_EQ(cloth->vertices.size(), pose.size());
        for (size_t i = 0; i < pose.size(); ++i) {
            const Vector3 v = cloth->vertices[i];
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << frame << " " << i;
            // A vertex without a coefficient gets the limit 0, so it must lie exactly on the pose.
            const float limit = i < cloth->coefficients.size() ? cloth->coefficients[i].maxDistance : 0.0f;
            ASSERT_LE(Vector3::Distance(v, pose[i]), limit) << frame << " " << i;
        }
    }
    Engine::Frame(InputFrame{});
    Engine::Frames(600);
    float away = 0;
    // Measured against the rest positions and not the current pose, so a pose that stayed bent
    // would also fail.
    for (size_t i = 0; i < cloth->vertices.size(); ++i)
        away = std::max(away, Vector3::Distance(cloth->vertices[i], deformer_->originalVertices[i]));
    EXPECT_LT(away, 1e-3f);
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
}

// The slime object of SlimeLab with each way its mesh can fail to be built: the first late
// step used to run the integration over null per-vertex arrays. Now the deformer does
// nothing, says so once, and touches on it go nowhere.
TEST(DeformerWithoutMesh, DoesNothingWithOneWarning) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time from sharing a folder. The assets are copied
    // because the test adds a damaged preset file and a scene of its own.
    const fs::path root = fs::temp_directory_path() / ("gloop_nomesh_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::copy(AssetsRoot(), root, fs::copy_options::recursive);
    // The text breaks off in the middle of a value, so it cannot be parsed as JSON.
    std::ofstream(root / "Presets" / "Damaged.json") << R"({"slimeSettings": [{"springForce": )";
    // Each row gives a label and the fields for the SlimeSettings component. An empty string
    // leaves that object out of the scene altogether.
    const std::pair<const char*, const char*> rows[] = {
        {"no SlimeSettings", ""},
        {"start index past the table", R"("table": "Presets/SlimePresets", "startSettingsIndex": 999)"},
        {"missing preset record", R"("table": "Presets/Nowhere")"},
        {"damaged preset record", R"("table": "Presets/Damaged")"},
    };
    for (auto& [what, settings] : rows) {
        SCOPED_TRACE(what);
        EngineConfig config;
        config.assetsRoot = root.string();
        // The engine starts anew for each row on the copied assets, so the component types are
        // registered again below.
        Engine::Init(std::move(config));
        Log::SetEcho(false);
        RegisterPlatformComponents();
        RegisterDeformComponents();
        // The object list is left open here; the settings object may be added to it before the
        // closing brackets follow.
        std::string scene = R"({"objects": [
            {"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
            {"name": "Slime", "components": [{"type": "SkinnedMeshRenderer"}, {"type": "Cloth"},
                {"type": "BoxCollider", "center": [0, 0, 1], "size": [6.8, 6.8, 1]},
                {"type": "MeshDeformer"}, {"type": "Grid", "autoActivate": true},
                {"type": "MeshDeformerInput", "maxTouches": 4}]})";
        if (*settings)
            scene +=
                std::string(
                    R"(, {"name": "SlimeSettings", "components": [{"type": "SlimeSettings", "isSceneMenu": true, )") +
                settings + "}]}";
        scene += "]}";
        std::ofstream(root / "Scenes" / "NoMesh.json") << scene;
        ASSERT_TRUE(SceneManager::LoadSceneNow("NoMesh"));
        // Drops the messages from loading, so the warning counted below must come from the frames
        // that follow.
        Log::Clear();
        InputFrame touch;
        touch.fingers.push_back(Finger{});
        // The centre of the 720 by 1280 screen, where the slime's box collider stands, so the
        // touch does hit something.
        touch.fingers[0].position = {360, 640};
        touch.fingers[0].phase = TouchPhase::Began;
        // Five frames go past the third, the one from which a slime with a mesh would react to a
        // touch.
        for (int i = 0; i < 5; ++i) Engine::Frame(touch);
        Engine::Frames(5);
        ASSERT_NE(MeshDeformer::Instance, nullptr);
        EXPECT_FALSE(MeshDeformer::Instance->HasMesh());
        EXPECT_FALSE(MeshDeformer::Instance->MeshTouched());
        int noMesh = 0;
        // Other warnings, such as those about the preset file, are allowed; only the one about the
        // mesh must come exactly once.
        for (auto& w : Log::Warnings()) noMesh += w.find("no mesh was built") != std::string::npos;
        EXPECT_EQ(noMesh, 1);
    }
    // Takes the engine off the temporary assets before their folder is deleted.
    Engine::Init(EngineConfig{});
    fs::remove_all(root);
}

}  // namespace
}  // namespace gloop::test
