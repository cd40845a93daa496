// Frame order, execution order, deferred destruction and weak references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

// Log of the callbacks in the order they ran. It lives outside the probes so that entries written
// by OnDisable and OnDestroy can still be read once the probe itself is gone. Tests clear it just
// before the stretch they want to compare.
std::vector<std::string> gCalls;

class Probe : public Behaviour {
public:
    explicit Probe(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
    void Awake() override { gCalls.push_back(tag_ + ".Awake"); }
    void OnEnable() override { gCalls.push_back(tag_ + ".OnEnable"); }
    void Start() override { gCalls.push_back(tag_ + ".Start"); }
    void Update() override {
        gCalls.push_back(tag_ + ".Update");
        // The hook runs after the log entry, so whatever it triggers synchronously, such as the
        // Awake of a component it adds, is logged after this probe's Update.
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { gCalls.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(tag_ + ".OnDestroy"); }
    // Lower values run first; probes left at the default 0 show plain creation order.
    int ExecutionOrder() const override { return order_; }
    std::function<void()> onUpdate;

private:
    std::string tag_;
    int order_;
};

class LifecycleTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log outlives a single test, so it is emptied here. Doing this after the base set-up
        // also drops anything logged during that step.
        gCalls.clear();
    }
};

TEST_F(LifecycleTest, WakeEnableStartPrecedeFirstFrameStepAndLateStepsFollowAllFrameSteps) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Probe>("a");
    GameObject* b = GameObject::Create("B");
    b->AddComponent<Probe>("b");
    // Awake and OnEnable run inside AddComponent, before any frame, so a's pair is complete before
    // b exists. Start is held back until the next frame.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    gCalls.clear();
    Engine::Frames(1);
    // The frame goes phase by phase and not object by object: both Starts, then both Updates, then
    // both LateUpdates. A component's Update can therefore rely on the other's Start having run.
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ExecutionOrderByTypeBeatsCreationOrder) {
    GameObject* go = GameObject::Create("X");
    // Added as 10, -5, 0 and expected to run as -5, 0, 10, so neither creation order nor its
    // reverse would pass.
    go->AddComponent<Probe>("late", 10);
    go->AddComponent<Probe>("early", -5);
    go->AddComponent<Probe>("mid", 0);
    // This frame uses up the Start calls, leaving only the two step phases for the comparison.
    Engine::Frames(1);
    gCalls.clear();
    Engine::Frames(1);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"early.Update", "mid.Update", "late.Update", "early.LateUpdate",
                                                "mid.LateUpdate", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, EndOfFrameRoutineRunsAfterLateStepsAndDestructionAtFrameEnd) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    Engine::Frames(1);
    gCalls.clear();
    p->onUpdate = [p, go] {
        p->onUpdate = nullptr;
        // The wait returned by one step decides when the following step runs. StartRoutine runs
        // the first step at once, here inside Update, so the EndOfFrame wait is already in place
        // when this same frame reaches its end.
        StartRoutine(p, Steps({[] { return Wait::EndOfFrame(); },
                               [go] {
                                   gCalls.push_back("routine");
                                   Destroy(go);
                                   return Wait::Done();
                               }}));
    };
    // Taken before the frame runs, so the handle refers to a live object and its later null
    // reading can only come from the destruction.
    Ref<GameObject> ref = go;
    Engine::Frames(1);
    // One frame covers the whole chain. Destroy is called from the end-of-frame routine, yet
    // OnDisable and OnDestroy still follow in this frame, which means deferred destruction is
    // handled after those routines.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Update", "p.LateUpdate", "routine", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("X"), nullptr);
}

TEST_F(LifecycleTest, DestroyedObjectStaysUntilFrameEndThenHandlesReadNull) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    Ref<Probe> ref = p;
    Destroy(go);
    EXPECT_TRUE(ref) << "destruction is deferred to the frame's end";
    Engine::Frames(1);
    EXPECT_FALSE(ref);
    // A new object may reuse the slot; the old handle must not see it.
    GameObject* other = GameObject::Create("Y");
    // The new probe has the same type as the destroyed one, so a handle that compared only place
    // and type could mistake it for the old one.
    other->AddComponent<Probe>("q");
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, ComponentMadeDuringFrameStartsNextFrame) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    Engine::Frames(1);
    p->onUpdate = [p, go] {
        p->onUpdate = nullptr;
        go->AddComponent<Probe>("new");
    };
    gCalls.clear();
    Engine::Frames(1);
    // Awake and OnEnable run inside the AddComponent call, hence between p.Update and
    // p.LateUpdate. The new component gets no LateUpdate in this frame, because it has not been
    // started yet.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Update", "new.Awake", "new.OnEnable", "p.LateUpdate"}));
    gCalls.clear();
    Engine::Frames(1);
    // Only the first entry is checked: the pending Start comes before the Update of components
    // that were already running.
    EXPECT_EQ(gCalls.front(), "new.Start");
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndStopsTheirRoutines) {
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    child->transform()->SetParent(parent->transform());
    auto* c = child->AddComponent<Probe>("c");
    int ticks = 0;
    // The routine belongs to the child's probe, while only the parent is switched off below, so
    // stopping it depends on the change reaching down the hierarchy.
    RoutineId id = StartRoutine(c, [&ticks] {
        ++ticks;
        return Wait::NextFrame();
    });
    Engine::Frames(2);
    gCalls.clear();
    parent->SetActive(false);
    // SetActive takes effect during the call; no frame is needed for OnDisable to be logged.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnDisable"}));
    // The routine has ended and is not merely paused, so its id no longer counts as running. The
    // unchanged tick count after two more frames confirms it.
    EXPECT_FALSE(IsRoutineRunning(id));
    int before = ticks;
    Engine::Frames(2);
    EXPECT_EQ(ticks, before);
    EXPECT_FALSE(child->activeInHierarchy());
    gCalls.clear();
    parent->SetActive(true);
    // Coming back logs OnEnable alone. Awake belongs to the first activation and is not repeated.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"c.OnEnable"}));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesOnFirstActivation) {
    GameObject* go = GameObject::Create("X");
    // The object must be inactive before the component is added; on an active object AddComponent
    // would run Awake straight away.
    go->SetActive(false);
    go->AddComponent<Probe>("p");
    EXPECT_TRUE(gCalls.empty());
    go->SetActive(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
}

TEST_F(LifecycleTest, RoutineWaitsInGameTimeStopUnderTimeScaleZeroRealTimeDoesNot) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    bool gameDone = false, realDone = false;
    StartRoutine(p, Steps({[] { return Wait::Seconds(0.5f); },
                           [&] {
                               gameDone = true;
                               return Wait::Done();
                           }}));
    StartRoutine(p, Steps({[] { return Wait::RealSeconds(0.5f); },
                           [&] {
                               realDone = true;
                               return Wait::Done();
                           }}));
    // Set after both routines have begun waiting, so a wait in progress has to follow the scale as
    // it changes and can't fix its end in real time at the start.
    Time::SetTimeScale(0);
    Engine::Frames(40);  // 0.67 s of real time
    EXPECT_TRUE(realDone);
    EXPECT_FALSE(gameDone);
    EXPECT_EQ(Time::time(), 0.0f);
    Time::SetTimeScale(1);
    Engine::Frames(29);
    EXPECT_FALSE(gameDone) << "29 frames are 0.483 s";
    // 31 frames are 0.517 s. The wait falls due at frame 30, exactly 0.5 s, so checking one frame
    // later keeps rounding at that boundary out of the result.
    Engine::Frames(2);
    EXPECT_TRUE(gameDone);
}

// Whole seconds of 1/60 s frames land on their frame from any starting frame, and hours of
// play keep the clocks on the frame count (a float sum was seconds off after an hour).
TEST_F(LifecycleTest, ClocksStayExactOverWholeSecondsAndHours) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    for (int start : {0, 1, 7, 59, 1000, 12345}) {
        SCOPED_TRACE(start);
        // The frame count can't go back, so a start that has already passed runs no frames and the
        // round begins where the previous one ended. That is why the real starting frame is read
        // back into from.
        Engine::Frames(start - Time::frameCount() > 0 ? start - Time::frameCount() : 0);
        const int from = Time::frameCount();
        // -1 means the step never ran; the differences below would then be negative and fail.
        int gameAt = -1, realAt = -1;
        StartRoutine(p, Steps({[] { return Wait::Seconds(1.0f); },
                               [&] {
                                   gameAt = Time::frameCount();
                                   return Wait::Done();
                               }}));
        StartRoutine(p, Steps({[] { return Wait::RealSeconds(2.0f); },
                               [&] {
                                   realAt = Time::frameCount();
                                   return Wait::Done();
                               }}));
        // Long enough for the longer wait of 120 frames, with ten to spare, so a late wake-up is
        // recorded as a wrong number.
        Engine::Frames(130);
        EXPECT_EQ(gameAt - from, 60);
        EXPECT_EQ(realAt - from, 120);
    }
    // Starts the clocks again from zero, so the totals below depend only on the frames run from
    // here: 240 / 60 = 4 s.
    Engine::Init(EngineConfig{});
    Engine::Frames(240);
    EXPECT_EQ(Time::time(), 4.0);
    const int tenHours = 10 * 3600 * 60;
    // The 240 frames already run count towards the total of 2,160,000, which at 60 a second is
    // exactly 36000 s. The comparison has no tolerance, so any drift fails.
    Engine::Frames(tenHours - 240);
    EXPECT_EQ(Time::time(), 36000.0);
    EXPECT_EQ(Time::unscaledTime(), 36000.0);
}

// DestroyImmediate inside the frame step frees its target only: objects destroyed earlier
// in the frame live to its end, as promised, and the frame loop skips nobody.
TEST_F(LifecycleTest, DestroyImmediateInAFrameFreesOnlyItsTarget) {
    // Created first so that its Update comes before b's. b then removes one component that has
    // already had its turn (x) and one still waiting (cc), covering both sides of the loop's
    // current position.
    GameObject* x = GameObject::Create("x");
    x->AddComponent<Probe>("x");
    GameObject* d = GameObject::Create("d");
    GameObject* go = GameObject::Create("probes");
    auto* a = go->AddComponent<Probe>("a");
    auto* b = go->AddComponent<Probe>("b");
    // Sits between b and cc, so it is the one that would be skipped if the removals shifted the
    // loop.
    go->AddComponent<Probe>("c");
    auto* cc = go->AddComponent<Probe>("cc");
    Engine::Frames(1);
    Ref<GameObject> dRef = d;
    Ref<Probe> ccRef = cc;
    bool dLivedOn = false;
    a->onUpdate = [&] { Destroy(d); };
    b->onUpdate = [&] {
        DestroyImmediate(x);
        DestroyImmediate(cc);  // a component later in the list: gone before its turn
        // Must be read during the frame: the handle still resolves, so d is not freed, while
        // alive() is already false because Destroy has marked it. After the frame both cases would
        // look the same.
        dLivedOn = static_cast<bool>(dRef) && !dRef->alive();
    };
    gCalls.clear();
    Engine::Frames(1);
    EXPECT_TRUE(dLivedOn) << "an object destroyed earlier in the frame was freed mid-frame";
    EXPECT_FALSE(dRef);
    EXPECT_FALSE(ccRef);
    // x has an Update but no LateUpdate, and cc has neither, since they go within b's Update. c
    // still gets its turn. d has no components and so leaves no entries.
    const std::vector<std::string> expected = {"x.Update",     "a.Update",     "b.Update",     "x.OnDisable",
                                               "x.OnDestroy",  "cc.OnDisable", "cc.OnDestroy", "c.Update",
                                               "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"};
    EXPECT_EQ(gCalls, expected);
}

TEST_F(LifecycleTest, FrameTimeIsCappedAndScaled) {
    EngineConfig config;
    config.fixedFrameTime = 0;  // backend-measured frame times
    Engine::Init(std::move(config));
    Time::SetTimeScale(0.5f);
    Engine::Frame(InputFrame{}, 2.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), Time::kMaximumDeltaTime);
    // The cap is applied first and the time scale second, giving half the cap and not a capped
    // half of 2 s.
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::kMaximumDeltaTime * 0.5f);
    // A frame time that is not a number counts as zero; added to the clocks it would make them NaN
    // from then on.
    Engine::Frame(InputFrame{}, std::nanf(""));
    EXPECT_EQ(Time::deltaTime(), 0.0f);
}

TEST_F(LifecycleTest, NextFrameAndStopRoutine) {
    GameObject* go = GameObject::Create("X");
    auto* p = go->AddComponent<Probe>("p");
    std::vector<int> frames;
    RoutineId id = StartRoutine(p, [&] {
        frames.push_back(Time::frameCount());
        return Wait::NextFrame();
    });
    Engine::Frames(3);
    StopRoutine(id);
    Engine::Frames(2);
    // The 0 comes from StartRoutine, which runs the routine once immediately, before any frame.
    // Three frames add 1, 2 and 3, and the two frames after StopRoutine add nothing.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(LifecycleTest, TransformHierarchyKeepsWorldPlacementWhenAsked) {
    GameObject* parent = GameObject::Create("P");
    parent->transform()->localPosition = {1, 2, 3};
    parent->transform()->localRotation = Quaternion::AngleAxis(90, Vector3::up());
    parent->transform()->localScale = {2, 2, 2};
    GameObject* child = GameObject::Create("C");
    child->transform()->localPosition = {1, 0, 0};
    // With true, the local placement is recomputed against the parent's move, turn and scale so
    // that the world position stays at (1, 0, 0).
    child->transform()->SetParent(parent->transform(), true);
    Vector3 w = child->transform()->position();
    EXPECT_NEAR(w.x, 1, 1e-5);
    EXPECT_NEAR(w.y, 0, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // In full: (1, 0, 0) scaled to (2, 0, 0), turned to (0, 0, -2), then moved by (1, 2, 3) to (1,
    // 2, 1).
    Vector3 p = parent->transform()->TransformPoint({1, 0, 0});  // rotated +x goes to -z, scaled 2
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.z, 1, 1e-5);
    Vector3 back = parent->transform()->InverseTransformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_EQ(GameObject::Find("/P/C"), child);
    EXPECT_EQ(child->path(), "/P/C");
}

}  // namespace
}  // namespace gloop
