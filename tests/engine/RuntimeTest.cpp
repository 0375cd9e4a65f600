/*
 * Drives a Runtime one frame at a time and checks what it runs, in which order and when.
 * Components, systems and routines write short entries through trace() into the fixture's log, and
 * the tests compare that log or count entries in it. Adding a component to an active object
 * already writes its wake and enable entries, so tests that compare a frame's entries clear the
 * log first. The rest checks scene loads, object and component lookups, delayed calls, device
 * facts, and world poses with their revisions.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <thread>

#include "engine/core/DeviceFacts.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Component.h"
#include "platform/Engine.h"

using namespace ts;

namespace {

// Points at the running fixture's log; while it is null, trace() drops its entries.
std::vector<std::string>* g_trace = nullptr;
void trace(const std::string& s) { if (g_trace) g_trace->push_back(s); }

// Writes one entry per hook, so the log shows the order in which the runtime called them. ping and
// pong are no hooks: they are two separate targets for invoke, so that one can be cancelled while
// the other stays.
class Tracer : public Component {
public:
    std::string id;
    explicit Tracer(std::string i = "c") : id(std::move(i)) {}
    void wake() override { trace(id + ".wake"); }
    void onEnable() override { trace(id + ".enable"); }
    void start() override { trace(id + ".start"); }
    void update() override { trace(id + ".update"); }
    void lateUpdate() override { trace(id + ".late"); }
    void onDisable() override { trace(id + ".disable"); }
    void onDestroy() override { trace(id + ".destroy"); }
    // Its entry ends in ".call", not ".ping"; the tests count "a.call".
    void ping() { trace(id + ".call"); }
    void pong() { trace(id + ".pong"); }
};

class StepSystem : public System {
public:
    void input() override { trace("input"); }
    void fixedStep(double) override { trace("physics"); }
    void render() override { trace("render"); }
};

// The log is declared before the runtime and so outlives it. The destructor's body clears g_trace
// before either member goes, so hooks that run while the runtime is torn down write nothing.
struct Fixture : ::testing::Test {
    std::vector<std::string> log;
    Runtime rt;
    Fixture() {
        g_trace = &log;
        rt.setPrefs(std::make_unique<PreferenceStore>());
    }
    ~Fixture() override { g_trace = nullptr; }
};

using RuntimeTest = Fixture;

// The id is taken by value: the coroutine keeps its own copy across the wait, where a reference to
// the caller's temporary string would dangle.
Routine twoSteps(std::string id) {
    trace(id + ".step1");
    co_await WaitSeconds{0.5};
    trace(id + ".step2");
}

}  // namespace

TEST_F(RuntimeTest, FrameRunsInContractOrder) {
    StepSystem sys;
    rt.addSystem(&sys);
    auto& o = createObject("o");
    auto& t = o.add<Tracer>("a");
    // Even with no delay the call does not run here; it comes in the next frame, after the
    // updates.
    t.invoke(&Tracer::ping, 0.0);
    // The lambda captures nothing, so the routine can go on after the temporary lambda object is
    // gone.
    t.startRoutine([]() -> Routine {
        trace("r.first");
        co_await NextFrame{};
        trace("r.next");
    }());
    postToMainThread([] { trace("queue"); });
    // Drops a.wake, a.enable and r.first, which were written during the set-up above.
    log.clear();
    rt.frame(0.02);
    std::vector<std::string> want = {"input", "queue", "a.start", "physics", "a.update",
                                     "a.call", "r.next", "a.late", "render"};
    EXPECT_EQ(log, want);
    // The system lives on this test's stack and the runtime in the fixture, so it must be taken
    // out before it goes.
    rt.removeSystem(&sys);
}

TEST_F(RuntimeTest, SceneLoadWakesAllBeforeAnyStart) {
    rt.registerScene(0, "S", [] {
        auto& a = createObject("a");
        a.add<Tracer>("a");
        auto& b = createObject("b", &a);
        b.add<Tracer>("b");
        auto& off = createObject("off");
        // Switched off before the component is added, so "off" writes neither wake nor enable, and
        // no start in the frame below.
        off.setActive(false);
        off.add<Tracer>("off");
    });
    rt.loadSceneNow(0);
    // Wake and enable come in pairs, component by component, while the scene is built; the starts
    // wait for the first frame, where both run before the first update.
    EXPECT_EQ(log, (std::vector<std::string>{"a.wake", "a.enable", "b.wake", "b.enable"}));
    log.clear();
    rt.frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update", "a.late", "b.late"}));
    log.clear();
    findObject("b")->setActive(false);
    EXPECT_EQ(findObject("b"), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b.disable"}));
}

TEST_F(RuntimeTest, DestroyWaitsForEndOfFrame) {
    auto& parent = createObject("p");
    for (int i = 0; i < 3; ++i) createObject("c" + std::to_string(i), &parent).add<Tracer>("c" + std::to_string(i));
    // The loop needs the children to stay in place. If each left at once, i = 0 would remove c0, i
    // = 1 would then hit c2, and the loop would end with c1 still there.
    for (int i = 0; i < parent.childCount(); ++i) destroy(*parent.child(i));
    EXPECT_EQ(parent.childCount(), 3);  // counts hold while the loop runs
    log.clear();
    rt.frame(0.01);
    EXPECT_EQ(parent.childCount(), 0);
    // Destroyed objects no longer update in their last frame's later steps... but they did start.
    EXPECT_NE(std::find(log.begin(), log.end(), "c0.destroy"), log.end());
    // Only the parent is left.
    EXPECT_EQ(rt.objectCount(), 1u);
}

TEST_F(RuntimeTest, DelayedCallsCountScaledTimeAndCancel) {
    auto& t = createObject("o").add<Tracer>("a");
    t.invoke(&Tracer::ping, 0.1);
    t.invoke(&Tracer::pong, 0.1);
    // At scale 0 the 30 frames below pass 0.6 s of real time but no game time, so calls due after
    // 0.1 s stay pending.
    rt.setTimeScale(0);
    for (int i = 0; i < 30; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 0);
    rt.setTimeScale(1);
    t.cancelInvoke(&Tracer::pong);
    EXPECT_TRUE(t.isInvoking(&Tracer::ping));
    EXPECT_FALSE(t.isInvoking(&Tracer::pong));
    // Four frames bring game time to 0.08 s, still short of 0.1.
    for (int i = 0; i < 4; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 0);
    rt.frame(0.02);  // game time reaches 0.1 (within 1 µs of rounding)
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.pong"), 0);
    t.invoke(&Tracer::ping, 1);
    t.invoke(&Tracer::pong, 1);
    // Without an argument both pending calls are dropped. The 60 frames below cover 1.2 s, past
    // the time they were due.
    t.cancelInvoke();
    for (int i = 0; i < 60; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 1);
}

TEST_F(RuntimeTest, DelayedCallsRunWhileInactiveAndDieWithTheObject) {
    auto& o = createObject("o");
    auto& t = o.add<Tracer>("a");
    t.invoke(&Tracer::ping, 0.05);
    o.setActive(false);
    // Game time passes 0.05 s in the third frame, so the call runs although its object is off.
    for (int i = 0; i < 5; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 1);
    t.invoke(&Tracer::ping, 0.05);
    // The object goes at the end of the next frame, 0.02 s on, before the second call is due at
    // 0.05 s; the count stays at 1.
    destroy(o);
    for (int i = 0; i < 5; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 1);
}

TEST_F(RuntimeTest, RoutinesStartAtOnceAndStopWhenInactive) {
    auto& o = createObject("o");
    auto& t = o.add<Tracer>("a");
    t.startRoutine(twoSteps("r"));
    // The first part ran inside startRoutine, with no frame in between.
    EXPECT_EQ(log.back(), "r.step1");
    for (int i = 0; i < 24; ++i) rt.frame(0.02);  // 0.48 s
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.step2"), 0);
    // The 25th frame completes the 0.5 s wait.
    rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "r.step2"), 1);

    t.startRoutine(twoSteps("s"));
    // Switching off ends the routine for good; switching on again does not resume it, even though
    // 1.2 s pass below.
    o.setActive(false);
    o.setActive(true);
    for (int i = 0; i < 60; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "s.step2"), 0);

    t.startRoutine(twoSteps("u"));
    t.stopAllRoutines();
    for (int i = 0; i < 60; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "u.step2"), 0);

    // A parent switched off stops the routines below it, and only those.
    auto& root = createObject("root");
    // An object stands between root and this one, so the stop has to reach further down than
    // root's own children.
    auto& below = createObject("below", &createObject("mid", &root)).add<Tracer>("b");
    auto& beside = createObject("beside").add<Tracer>("c");
    below.startRoutine(twoSteps("v"));
    beside.startRoutine(twoSteps("w"));
    root.setActive(false);
    root.setActive(true);
    for (int i = 0; i < 60; ++i) rt.frame(0.02);
    EXPECT_EQ(std::count(log.begin(), log.end(), "v.step2"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "w.step2"), 1);
}

TEST_F(RuntimeTest, MainThreadQueueTakesWorkFromOtherThreads) {
    std::atomic<int> ran{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&] {
            // Posted work runs on the main thread in a frame; the counter is atomic and outlives
            // the queue's use of it, as the frame below runs all 4 × 250 = 1000 jobs.
            for (int i = 0; i < 250; ++i) postToMainThread([&] { ++ran; });
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(ran.load(), 0);  // nothing runs before the next frame
    rt.frame(0.01);
    EXPECT_EQ(ran.load(), 1000);
}

TEST_F(RuntimeTest, ScenesLoadAtEndOfFrameAndBackgroundLoadsOneFrameLater) {
    int builds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        rt.registerScene(i, "S" + std::to_string(i), [&builds, i] {
            ++builds[i];
            createObject("in" + std::to_string(i));
        });
    rt.loadSceneNow(0);
    auto& keep = createObject("keeper");
    keep.surviveLoads();
    createObject("kept child", &keep);  // added after the mark: kept with its root
    // Only a request: scene 0 stays current until the end of the next frame, when objects not
    // marked to survive go and scene 1 is built.
    Scenes::load(1);
    EXPECT_EQ(Scenes::current(), 0);
    rt.frame(0.01);
    EXPECT_EQ(Scenes::current(), 1);
    EXPECT_NE(findObject("keeper"), nullptr);
    EXPECT_NE(findObject("kept child"), nullptr);
    EXPECT_EQ(findObject("in0"), nullptr);

    // Requested during a frame's update: done at the end of the next frame.
    struct Loader : Component {
        std::shared_ptr<LoadOperation> op;
        void update() override {
            // Asks once only, because a new request on each update would take the place of the one
            // pending.
            if (!op) op = Scenes::loadInBackground(2);
        }
    };
    auto& loader = createObject("loader").add<Loader>();
    // The loader must outlive the scene change, since its op is read afterwards.
    loader.object().surviveLoads();
    rt.frame(0.01);
    EXPECT_EQ(Scenes::current(), 1);
    ASSERT_TRUE(loader.op);
    // The request came during this frame's update, so this frame's end passes it by and the next
    // one carries it out.
    EXPECT_FALSE(loader.op->done);
    rt.frame(0.01);
    EXPECT_EQ(Scenes::current(), 2);
    EXPECT_TRUE(loader.op->done);

    // A request made while one is pending replaces it.
    auto first = Scenes::loadInBackground(0);
    Scenes::load("S1");
    rt.frame(0.01);
    EXPECT_EQ(Scenes::current(), 1);
    EXPECT_TRUE(first->replaced);
    // Scene 0 was built only by loadSceneNow at the top; the replaced request never built it
    // again.
    EXPECT_EQ(builds[0], 1);
}

TEST_F(RuntimeTest, FindSeesOnlyActiveObjects) {
    auto& a = createObject("Panel");
    a.setTag("fail");
    auto& b = createObject("Button", &a);
    EXPECT_EQ(findObject("Panel/Button"), &b);
    EXPECT_EQ(findWithTag("fail"), &a);
    // Button's own switch is not touched: an object below an inactive parent is not found either.
    a.setActive(false);
    EXPECT_EQ(findObject("Button"), nullptr);
    EXPECT_EQ(findWithTag("fail"), nullptr);
    EXPECT_TRUE(findAllWithTag("fail").empty());
}

// The first active object of a name in creation order, through renames and removals,
// by name or by the end of its path, also where a name holds a '/'.
TEST_F(RuntimeTest, FindTakesTheFirstMatchInCreationOrder) {
    auto& left = createObject("Left");
    auto& right = createObject("Right");
    auto& a = createObject("Sign", &left);
    auto& b = createObject("Sign", &right);
    auto& c = createObject("Other");
    EXPECT_EQ(findObject("Sign"), &a);
    EXPECT_EQ(findObject("Right/Sign"), &b);
    EXPECT_EQ(findObject("Left/Sign"), &a);
    EXPECT_EQ(findObject("ft/Sign"), nullptr) << "a path part matches whole names only";
    EXPECT_EQ(findObject("Nowhere"), nullptr);

    left.setActive(false);
    // The first match is off, so the search goes on to the next by creation.
    EXPECT_EQ(findObject("Sign"), &b);
    left.setActive(true);
    c.setName("Sign");  // renamed: it takes its place by creation, after a and b
    EXPECT_EQ(findObject("Other"), nullptr);
    // Both lookup forms must follow the rename: the plain name now leads to b, and the new path to
    // a.
    a.setName("Gone");
    EXPECT_EQ(findObject("Sign"), &b);
    EXPECT_EQ(findObject("Left/Gone"), &a);
    destroy(b);
    EXPECT_EQ(findObject("Sign"), &c) << "marked for destruction: passed over";
    rt.frame(1.0 / 60);
    EXPECT_EQ(findObject("Sign"), &c);
    EXPECT_EQ(findObject("Right/Sign"), nullptr);

    // A name with a '/' in it is found by any path that ends the same way.
    auto& odd = createObject("Store/Back", &right);
    EXPECT_EQ(findObject("Right/Store/Back"), &odd);
    EXPECT_EQ(findObject("Store/Back"), &odd);
    // The part after the '/' is not a name of its own, so it matches nothing.
    EXPECT_EQ(findObject("Back"), nullptr);
    destroy(odd);
    rt.frame(1.0 / 60);
    EXPECT_EQ(findObject("Store/Back"), nullptr);
    EXPECT_EQ(findObject("Left/Gone"), &a);
}

TEST_F(RuntimeTest, DeferredContentIsBuiltOnFirstActivation) {
    int built = 0;
    auto& course = createObject("course");
    course.setActive(false);
    // The builder is kept, not run, while the object is off; frames alone do not trigger it.
    course.setDeferredContent([&](SceneObject& self) {
        ++built;
        createObject("cone", &self).add<Tracer>("cone");
    });
    rt.frame(0.01);
    EXPECT_EQ(built, 0);
    EXPECT_EQ(course.childCount(), 0);
    course.setActive(true);
    // Built inside setActive, with no frame run in between. The cone is then under an active
    // object, so it wakes and is enabled at once.
    EXPECT_EQ(built, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"cone.wake", "cone.enable"}));
    course.setActive(false);
    course.setActive(true);
    EXPECT_EQ(built, 1);
}

TEST_F(RuntimeTest, TimeScaleIgnoresNegativeAndNonFinite) {
    // The cases run in order: the first sets 0.5, the next three must leave it as it is, and 0 is
    // accepted as a valid scale.
    struct Case { float in; float want; } cases[] = {{0.5f, 0.5f}, {-1, 0.5f}, {NAN, 0.5f}, {INFINITY, 0.5f}, {0, 0}};
    for (auto c : cases) {
        Time::setTimeScale(c.in);
        EXPECT_EQ(Time::timeScale(), c.want) << c.in;
    }
}

TEST_F(RuntimeTest, GameTimeIsDoubleAndDueWithinAMicrosecond) {
    // 1/60 s frames never sum exactly to 1.0; the call due at 1 s must still run in frame 60.
    auto& t = createObject("o").add<Tracer>("a");
    t.invoke(&Tracer::ping, 1.0);
    // After 59 frames game time is about 0.983 s, clearly before the call is due.
    for (int i = 0; i < 59; ++i) rt.frame(1.0 / 60);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 0);
    rt.frame(1.0 / 60);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a.call"), 1);
}

TEST_F(RuntimeTest, ComponentEnabledFlag) {
    auto& t = createObject("o").add<Tracer>("a");
    rt.frame(0.01);
    log.clear();
    t.setEnabled(false);
    rt.frame(0.01);
    // No update or late update in that frame: the disable entry stands alone.
    EXPECT_EQ(log, (std::vector<std::string>{"a.disable"}));
    log.clear();
    t.setEnabled(true);
    rt.frame(0.01);
    // Enabling again brings no second start, as the component started in the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.enable", "a.update", "a.late"}));
}

// A plain TEST, so that no fixture runtime stands beside the one each case makes from its own
// configuration.
TEST(DeviceFacts, CommandLineValuesWinOverTheSystems) {
    struct Case {
        int memoryMB;
        // Here -1 for the memory means no value was given, while 0 is a value and wins over the
        // system's. For the network only "offline" is forced; false leaves the answer to the
        // system.
        bool offline;
    } cases[] = {{-1, false}, {-1, true}, {512, false}, {0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memoryMB) + (c.offline ? " offline" : ""));
        Runtime rt(DeviceConfig{c.memoryMB, c.offline, false});
        if (c.memoryMB >= 0) EXPECT_EQ(Device::totalMemoryMB(), c.memoryMB);
        else EXPECT_GT(Device::totalMemoryMB(), 64);  // the system's, in MB
        if (c.offline) EXPECT_FALSE(Device::networkReachable());
        else EXPECT_EQ(Device::networkReachable(), os::networkReachable());
    }
}

// The world pose is cached; every kind of write anywhere up the chain shows in the
// leaf's pose and revision, and reads alone never change the revision. A leaf that only
// moves keeps its basis revision (its rotation and scale part is kept, the position
// made alone); anything that turns or scales it changes that too.
TEST_F(RuntimeTest, WorldPoseFollowsEveryWriteUpTheChain) {
    auto& root = createObject("root");
    auto& mid = createObject("mid", &root);
    auto& leaf = createObject("leaf", &mid);
    auto& other = createObject("other");
    other.setLocalPosition({0, 0, 9});
    leaf.setLocalPosition({1, 0, 0});
    // Works the world matrix out afresh, from the object up to its root, putting each parent's
    // move, turn and scale on the left. It uses local values only, so it does not depend on the
    // cached pose it is compared with.
    auto expected = [](const SceneObject& o) {
        Mat4 m(1.0f);
        for (const SceneObject* p = &o; p; p = p->parent())
            m = glm::translate(Mat4(1.0f), p->localPosition()) * glm::mat4_cast(p->localRotation()) *
                glm::scale(Mat4(1.0f), p->localScale()) * m;
        return m;
    };
    // What a write must do to the leaf's basis revision: leave it, change it, or either. kAny
    // marks moves of a parent, where the test does not settle which.
    enum Basis { kKept, kNew, kAny };
    // The writes build on each other: each starts from the pose and the parent the one before it
    // left, so their order matters.
    struct Case { const char* what; std::function<void()> write; Basis basis; } cases[] = {
        {"root moves", [&] { root.setLocalPosition({3, 4, 5}); }, kAny},
        {"mid turns", [&] { mid.setLocalEulerAngles({0, 90, 0}); }, kNew},
        {"leaf moves under the turned parent", [&] { leaf.setLocalPosition({2, 0, 1}); }, kKept},
        {"mid grows", [&] { mid.setLocalScale({2, 2, 2}); }, kNew},
        {"root turns twice", [&] { root.setLocalEulerAngles({10, 0, 0}); root.setLocalEulerAngles({0, 0, 30}); }, kNew},
        {"leaf moves", [&] { leaf.setLocalPosition({0, 1, 0}); }, kKept},
        {"leaf turns and moves", [&] { leaf.setLocalEulerAngles({0, 0, 45}); leaf.setLocalPosition({1, 1, 0}); }, kNew},
        {"leaf grows", [&] { leaf.setLocalScale({1, 3, 1}); }, kNew},
        {"leaf moves in the world", [&] { leaf.setPosition({4, 0, 4}); }, kKept},
        {"mid placed in the world", [&] { mid.setPosition({7, 7, 7}); }, kAny},
        {"leaf under another parent", [&] { leaf.setParent(&other); }, kNew},
        {"leaf moves under it", [&] { leaf.setLocalPosition({0, 0, 2}); }, kKept},
        {"leaf back, keeping its pose", [&] { leaf.setParent(&mid, true); }, kNew},
        {"the old parent moves", [&] { mid.setLocalPosition({-1, 0, 0}); }, kAny},
        {"leaf moves after it", [&] { leaf.setLocalPosition({0, 2, 0}); }, kKept},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t rev = leaf.transformRevision();
        const uint64_t basis = leaf.basisRevision();
        // A second read without a write between gives the same revision.
        EXPECT_EQ(leaf.transformRevision(), rev);
        c.write();
        Mat4 want = expected(leaf);
        EXPECT_NE(leaf.transformRevision(), rev);
        if (c.basis == kKept) {
            // The leaf only moved, so its turn and scale part must not count as new.
            EXPECT_EQ(leaf.basisRevision(), basis);
        } else if (c.basis == kNew) {
            EXPECT_NE(leaf.basisRevision(), basis);
        }
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(leaf.localToWorld()[col][row], want[col][row], 1e-4f);
        EXPECT_NEAR(glm::length(leaf.position() - Vec3(want[3])), 0.0f, 1e-4f);
        Quat r(1, 0, 0, 0);
        // The expected turn is the product of the local ones up the chain; it is not taken out of
        // the matrix, so the scales in it play no part.
        for (const SceneObject* p = &leaf; p; p = p->parent()) r = p->localRotation() * r;
        // q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value is
        // what counts.
        EXPECT_NEAR(std::abs(glm::dot(leaf.rotation(), r)), 1.0f, 1e-5f);
    }
    // A write that leaves the leaf where it is (another branch) keeps its revision.
    uint64_t rev = leaf.transformRevision();
    // By now the leaf hangs under mid again, so this object is no longer above it.
    other.setLocalPosition({1, 1, 1});
    EXPECT_EQ(leaf.transformRevision(), rev);

    // A pose made after a move alone is the one made afresh, to the bit (physics results
    // depend on it).
    auto& twin = createObject("twin", &mid);
    // Both get the same parent, turn and scale, so that after the moves below their poses may
    // differ only in how they were made.
    for (SceneObject* o : {&leaf, &twin}) {
        o->setLocalRotation(quatFromEuler({10, 20, 30}));
        o->setLocalScale({1, 2, 3});
    }
    leaf.setLocalPosition({9, 9, 9});
    // Reading makes the leaf's pose, so the next write is a move alone on top of a finished basis.
    // The twin's pose is not read before the comparison and is made whole there.
    leaf.localToWorld();
    leaf.setLocalPosition({0.3f, -1.7f, 2.9f});
    twin.setLocalPosition({0.3f, -1.7f, 2.9f});
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) EXPECT_EQ(leaf.localToWorld()[col][row], twin.localToWorld()[col][row]);
}

// The written-out forms stand in for GLM's on every per-frame path, so they must give its
// bits, not just its values: physics and every level's result depend on it.
TEST(PoseMaths, WrittenOutFormsGiveGlmsBits) {
    const Mat4 turned = glm::translate(Mat4(1.0f), Vec3(12.5f, -0.75f, 301.2f)) *
                        glm::mat4_cast(quatFromEuler({3, 217, 11})) * glm::scale(Mat4(1.0f), Vec3(1.5f, 0.25f, 2));
    // No change, a full move, turn and scale, and its inverse, so the entries include plain zeros
    // and ones as well as rounded values.
    const Mat4 mats[] = {Mat4(1.0f), turned, glm::inverse(turned)};
    const Vec3 points[] = {{0, 0, 0}, {-0.0f, 1e-7f, -3}, {0.1f, 0.2f, 0.3f}, {-517.3f, 0.001f, 88.8f}};
    for (const Mat4& m : mats)
        for (Vec3 p : points) {
            const Vec3 want = Vec3(m * Vec4(p, 1.0f)), got = transformPoint(m, p);
            // Compared as bits, because == on floats takes 0 and -0 for equal; one of the points
            // has a -0 to bring that out.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(std::bit_cast<uint32_t>(got[i]), std::bit_cast<uint32_t>(want[i]));
        }
    const Vec3 angles[] = {{0, 0, 0}, {10, 20, 30}, {-45, 359.5f, 0.01f}, {90, 0, -180}, {0.3f, 123.4f, 77.7f}};
    for (Vec3 d : angles) {
        const Vec3 r = glm::radians(d);
        // Turns about z first, then x, then y, as the rightmost factor acts first.
        const Quat want = glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0)) *
                          glm::angleAxis(r.z, Vec3(0, 0, 1));
        // The split form keeps the grouping (y · x) · z. Floating-point products depend on their
        // grouping, so joining x and z first could change the last bits.
        const Quat whole = quatFromEuler(d), parts = yawPitchOf(d) * rollOf(d.z);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(std::bit_cast<uint32_t>(whole[i]), std::bit_cast<uint32_t>(want[i])) << d.x << " " << d.y << " " << d.z;
            EXPECT_EQ(std::bit_cast<uint32_t>(parts[i]), std::bit_cast<uint32_t>(want[i])) << d.x << " " << d.y << " " << d.z;
        }
    }
}

namespace {
// Has a late hook but no update, so the two loops must be able to hold different components.
class LateOnly : public Component {
public:
    std::string id;
    explicit LateOnly(std::string i) : id(std::move(i)) {}
    void lateUpdate() override { trace(id + ".late"); }
};
// Overrides nothing itself; its hooks come from Tracer, and they must be noticed all the same.
class InheritsHooks : public Tracer {
public:
    using Tracer::Tracer;
};
// Neither loop has anything to call here, and its place among the other components must not
// disturb their order.
class NoHooks : public Component {};
}  // namespace

// The update loops visit only components with those hooks, inherited ones included, in
// object order then order of adding, also for components added later.
TEST_F(RuntimeTest, UpdateLoopsKeepObjectOrderForEveryComponentWithAHook) {
    auto& first = createObject("first");
    auto& second = createObject("second");
    first.add<NoHooks>();
    // Added before "a" and "c", yet it comes last in the result, because its object was created
    // second.
    second.add<Tracer>("b");
    first.add<LateOnly>("a");
    rt.frame(0.01);
    // Added after a frame has already run the loops, so it has to be taken in later and at the
    // right place: after "a" on the same object, before "b" on the next.
    first.add<InheritsHooks>("c");
    // Off and on again must not lose "b" or move it ahead of the first object's components.
    second.setActive(false);
    second.setActive(true);
    // Lets "c" start, so the frame compared below holds only updates and late updates.
    rt.frame(0.01);
    log.clear();
    rt.frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"c.update", "b.update", "a.late", "c.late", "b.late"}));
}

namespace {
class StartOnly : public Component {
public:
    std::string id;
    explicit StartOnly(std::string i) : id(std::move(i)) {}
    void start() override { trace(id + ".start"); }
};
// Its start hook is inherited, so it must be found through the base class.
class InheritsStart : public StartOnly {
public:
    using StartOnly::StartOnly;
};
}  // namespace

// The start step runs every start hook, inherited ones included, once and in order, and
// a component with only a per-frame hook starts before its first update; one with nothing
// to run counts as started once enabled. An inactive object's components start when it
// becomes active.
TEST_F(RuntimeTest, StartStepRunsEachStartOnceInOrder) {
    auto& o = createObject("o");
    NoHooks& none = o.add<NoHooks>();
    o.add<InheritsStart>("b");
    o.add<LateOnly>("c");
    o.add<StartOnly>("a");
    auto& later = createObject("later");
    later.setActive(false);
    NoHooks& waiting = later.add<NoHooks>();
    later.add<StartOnly>("d");
    // With no hook to wait for, it counts as started as soon as it is added to an active object,
    // before any frame.
    EXPECT_TRUE(none.started());
    EXPECT_FALSE(waiting.started());
    rt.frame(0.01);
    // Starts follow the order of adding, "b" before "a", and "c" runs without a start hook. "d" is
    // missing because its object is off.
    EXPECT_EQ(log, (std::vector<std::string>{"b.start", "a.start", "c.late"}));
    log.clear();
    later.setActive(true);
    // Activation alone is enough here; "d" has a start hook and waits for the next frame.
    EXPECT_TRUE(waiting.started());
    rt.frame(0.01);
    // A second frame shows that "d" starts once only, while "c" runs in both.
    rt.frame(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"d.start", "c.late", "c.late"}));
}

namespace {
// Ball is a Round, which is a Shape; Paint stands outside that line, so it must never be given for
// a Shape.
struct Shape : Component {};
struct Round : Shape {};
struct Ball : Round {};
struct Paint : Component {};
}  // namespace

// Lookups by type remember what each class is; asked again, and through bases, they
// give what dynamic_cast gives.
TEST_F(RuntimeTest, LookupsByTypeFindTheFirstMatchThroughBases) {
    auto& a = createObject("a");
    a.add<Paint>();
    Ball& ball = a.add<Ball>();
    // An exact Shape, but added after the ball, so a lookup for Shape must still give the ball:
    // order of adding counts, not the closest type.
    Shape& shape = a.add<Shape>();
    auto& b = createObject("b");
    b.add<Shape>();
    // Later rounds may be answered from what was remembered in the first, for matches and for
    // misses, and must give the same results.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(a.get<Shape>(), &ball);
        EXPECT_EQ(a.get<Round>(), &ball);
        EXPECT_EQ(a.get<Ball>(), &ball);
        EXPECT_EQ(b.get<Round>(), nullptr);
        EXPECT_EQ(b.get<Paint>(), nullptr);
        EXPECT_EQ(a.getAll<Shape>(), (std::vector<Shape*>{&ball, &shape}));
        EXPECT_EQ(a.getAll<Round>().size(), 1u);
        // Every component matches its common base, so the first one added, the Paint, is the
        // answer.
        EXPECT_EQ(a.get<Component>(), a.components()[0].get());
    }
}

namespace {
// Destroys another object from its own destroy hook.
class TakesAlong : public Component {
public:
    // The object to destroy along with this one, or null for none.
    SceneObject* other = nullptr;
    void onDestroy() override {
        trace(object().name() + ".destroy");
        // Runs while the end of the frame is already removing objects, so this mark comes too late
        // for that round.
        if (other) destroy(*other);
    }
};
}  // namespace

// An object destroyed by another's destroy hook is not freed unheard: it keeps its place
// until the next end of frame, where its own hooks run and it leaves its parent.
TEST_F(RuntimeTest, ObjectsDestroyedByDestroyHooksGoAtTheNextEndOfFrame) {
    auto& parent = createObject("parent");
    auto& first = createObject("first", &parent);
    auto& second = createObject("second", &parent);
    second.add<Tracer>("second");
    // Only first is destroyed by the test; second is marked by first's hook in the course of the
    // frame.
    first.add<TakesAlong>().other = &second;
    rt.frame(0.01);
    destroy(first);
    log.clear();
    rt.frame(0.01);
    EXPECT_EQ(parent.childCount(), 1);
    EXPECT_EQ(parent.child(0), &second);
    // Marked already, though still in its parent's list and with its own destroy hook not yet run.
    EXPECT_TRUE(second.destroyed());
    EXPECT_EQ(std::count(log.begin(), log.end(), "second.destroy"), 0);
    // The next end of frame runs that hook, once, and takes the object out of its parent.
    rt.frame(0.01);
    EXPECT_EQ(parent.childCount(), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "second.destroy"), 1);
    EXPECT_EQ(rt.objectCount(), 1u);
}
