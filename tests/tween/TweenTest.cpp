/*
 * Checks tween motion against game time. The fixture installs the tween system on its own runtime,
 * a test starts tweens through Tween, runFor or runUntil steps whole frames, and positions, angles
 * and running ids are compared with values worked out by hand. The table covers timing, loops and
 * delays; the tests after it cover axes left alone, spaces, easing, time scale, object lifetime,
 * cancelling and refused settings. TweenEase needs no runtime, because it calls the curve function
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Engine.h"
#include "platform/Tween.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

constexpr double kDt = 1.0 / 64;  // exact in binary: frame times add up exactly

struct TweenFixture : ::testing::Test {
    Runtime rt;
    TweenSystem* tweens = nullptr;
    TweenFixture() {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        tweens = &TweenSystem::install(rt);
        // Drops lines logged during setup, so a test that counts log lines sees its own.
        LogCapture::take();
    }
    // Runs frames until game time reaches t (seconds from now).
    void runFor(double seconds, double dt = kDt) {
        // The small margin in the loop keeps rounding from adding a frame when steps such as 1/60
        // sum to just under the end. The loop waits on game time, so it would not return while the
        // time scale is 0.
        const double end = rt.time() + seconds;
        while (rt.time() + 1e-9 < end) rt.frame(dt);
    }
    // Here t is a point on the runtime's clock, not a length; a t already passed runs no frame.
    void runUntil(double t, double dt = kDt) { runFor(t - rt.time(), dt); }
};

// Angle difference the short way round, in degrees.
float angleGap(float a, float b) {
    // For 350 and 10 the remainder is 340 and the result 20; for -10 and 350 the result is 0, so
    // expected angles may be written as negatives.
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// Euler z of an object, in the [0, 360) range the transform reports.
float zAngle(const SceneObject& o) { return o.eulerAngles().z; }

struct Sample {
    double t;
    float value;
};

// One row of the timing table. begin starts the tween and returns its id, read picks the one
// number to compare, and angle selects comparison round the circle. Sample times and endsBy count
// from the tween's start, and samples must be in rising order because the clock only moves
// forward.
struct TimingCase {
    std::string name;
    Vec3 startPos;
    Vec3 startEuler;
    std::function<TweenId(SceneObject&)> begin;
    std::function<float(const SceneObject&)> read;
    bool angle;
    std::vector<Sample> samples;
    double endsBy;  // < 0: runs forever
    // A row with legs much shorter than a second can ask for finer frames, so that a sample does
    // not land a large part of a leg late.
    double dt = kDt;
};

using TweenTiming = TweenFixture;

TEST_F(TweenTiming, TableOfCases) {
    auto y = [](const SceneObject& o) { return o.position().y; };
    auto x = [](const SceneObject& o) { return o.position().x; };
    // Expected values follow from leg length and delay. The pole covers 2 units at 2/s, so a leg
    // is 1 s and a cycle 2 s: at 40.25 it has moved for 38.25 s, which is 0.25 s into a cycle,
    // giving 3 - 0.5 = 2.5. The 0.04 turn is 14.4 degrees, and halfway through the ease-in it has
    // reached 1/32 of that, 0.45. Loops count whole cycles: two restarts of 1 s end at 2 s, and so
    // does one ping-pong cycle with its two legs.
    const std::vector<TimingCase> cases = {
        {"move to by speed: 3 -> 1 at 2/s takes 1 s, then ends",
         {0, 3, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::moveTo(o, {.y = 1, .speed = 2}); },
         y, false, {{0.25, 2.5f}, {0.5, 2.0f}, {1.0, 1.0f}, {2.0, 1.0f}}, 1.0},
        {"move to by duration",
         {2, 0, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::moveTo(o, {.x = 6, .duration = 4}); },
         x, false, {{1, 3.0f}, {3, 5.0f}, {4, 6.0f}}, 4.0},
        {"pole: 3 -> 1 at speed 2, ping-pong, delay 2",
         {0, 3, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::moveTo(o, {.y = 1, .speed = 2, .loop = Loop::PingPong, .delay = 2}); },
         y, false,
         {{1, 3.0f}, {2, 3.0f}, {2.5, 2.0f}, {3, 1.0f}, {3.5, 2.0f}, {4, 3.0f}, {4.5, 2.0f}, {5, 1.0f}, {40.25, 2.5f}},
         -1},
        {"plank: z 0 -> -90 at 10 deg/s, ping-pong, delay 0.5",
         {0, 0, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::rotateTo(o, {.z = -90, .speed = 10, .loop = Loop::PingPong, .delay = 0.5f}); },
         zAngle, true, {{0.5, 0.0f}, {5, -45.0f}, {9.5, -90.0f}, {14, -45.0f}, {18.5, 0.0f}, {27.5, -90.0f}}, -1},
        {"rotate to goes the short way across 0: 350 -> 10 in 2 s",
         {0, 0, 0}, {0, 0, 350},
         [](SceneObject& o) { return Tween::rotateTo(o, {.z = 10, .speed = 10}); },
         zAngle, true, {{1, 0.0f}, {1.5, 5.0f}, {2, 10.0f}}, 2.0},
        {"rotate to goes the short way back: 10 -> 350 in 2 s",
         {0, 0, 0}, {0, 0, 10},
         [](SceneObject& o) { return Tween::rotateTo(o, {.z = 350, .speed = 10}); },
         zAngle, true, {{1, 0.0f}, {2, -10.0f}}, 2.0},
        {"rotate by 0.04 turn at 100 deg/s, ease-in: legs of 0.144 s after 0.1 s",
         {0, 0, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::rotateBy(o, {.z = 0.04f, .ease = Ease::InExpo, .speed = 100, .loop = Loop::PingPong, .delay = 0.1f}); },
         zAngle, true, {{0.1, 0.0f}, {0.172, 0.45f}, {0.244, 14.4f}, {0.316, 0.45f}, {0.388, 0.0f}, {0.46, 0.45f}, {0.532, 14.4f}}, -1,
         0.001},
        {"rotate by half a turn, from 30",
         {0, 0, 0}, {0, 0, 30},
         [](SceneObject& o) { return Tween::rotateBy(o, {.z = 0.5f, .duration = 2}); },
         zAngle, true, {{1, 120.0f}, {2, 210.0f}, {3, 210.0f}}, 2.0},
        {"restart loop twice, then stays at the target",
         {0, 0, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::moveTo(o, {.x = 4, .duration = 1, .loop = Loop::Restart, .loops = 2}); },
         x, false, {{0.5, 2.0f}, {1.5, 2.0f}, {2.5, 4.0f}}, 2.0},
        {"ping-pong one cycle, then back at the start",
         {0, 0, 0}, {0, 0, 0},
         [](SceneObject& o) { return Tween::moveTo(o, {.x = 4, .duration = 1, .loop = Loop::PingPong, .loops = 1}); },
         x, false, {{0.5, 2.0f}, {1, 4.0f}, {1.75, 1.0f}, {3, 0.0f}}, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& o = createObject("t");
        o.setPosition(c.startPos);
        o.setEulerAngles(c.startEuler);
        // The rows share one runtime whose clock keeps running, so times are taken from here.
        const double t0 = rt.time();
        const TweenId id = c.begin(o);
        ASSERT_NE(id, 0u);
        for (const Sample& s : c.samples) {
            runUntil(t0 + s.t, c.dt);
            SCOPED_TRACE("t = " + std::to_string(s.t));
            if (c.angle) EXPECT_LT(angleGap(c.read(o), s.value), 0.05f) << c.read(o);
            else EXPECT_NEAR(c.read(o), s.value, 1e-3f);
        }
        if (c.endsBy >= 0) {
            // Two frames beyond the end leave room for the finished tween to be dropped.
            runUntil(t0 + c.endsBy + 2 * c.dt, c.dt);
            EXPECT_FALSE(Tween::running(id));
        } else {
            EXPECT_TRUE(Tween::running(id));
        }
        destroy(o);
        // Destruction takes effect at the end of a frame; this one also removes the endless
        // tweens, or the final size check would not find 0.
        rt.frame(kDt);
    }
    EXPECT_EQ(tweens->size(), 0u);
}

TEST_F(TweenTiming, SameTimingAtAnUnevenFrameRate) {
    SceneObject& o = createObject("pole");
    o.setPosition({0, 3, 0});
    Tween::moveTo(o, {.y = 1, .speed = 2, .loop = Loop::PingPong, .delay = 2});
    const double dt = 1.0 / 60;
    runFor(1.9, dt);
    EXPECT_FLOAT_EQ(o.position().y, 3.0f);
    runFor(1.1, dt);  // t = 3: at the bottom
    // The pole moves at 2 units/s, so the tolerance of 2 * 2 / 60, about 0.067, is two frames of
    // travel.
    EXPECT_NEAR(o.position().y, 1.0f, 2 * 2 * dt);
    runFor(1.0, dt);  // t = 4: back on top
    EXPECT_NEAR(o.position().y, 3.0f, 2 * 2 * dt);
}

TEST_F(TweenFixture, UnnamedAxesAreLeftAlone) {
    // Position: x and z written by someone else while y is tweened.
    SceneObject& mover = createObject("mover");
    mover.setPosition({1, 0, 2});
    Tween::moveTo(mover, {.y = 4, .duration = 1});
    runFor(0.5);
    // Keeps the tweened y and overwrites the other two halfway; a tween that wrote back its whole
    // start position would undo this.
    mover.setPosition({7, mover.position().y, -3});
    runFor(1);
    EXPECT_EQ(mover.position(), Vec3(7, 4, -3));

    // Rotation: x and y angles of the start stay while z swings.
    SceneObject& tilted = createObject("tilted");
    tilted.setEulerAngles({20, 30, 0});
    // 90 degrees at 45 per second take 2 s: the first check is halfway, the second is past the
    // end.
    Tween::rotateTo(tilted, {.z = -90, .speed = 45});
    runFor(1);
    Vec3 e = tilted.eulerAngles();
    EXPECT_LT(angleGap(e.x, 20), 0.01f);
    EXPECT_LT(angleGap(e.y, 30), 0.01f);
    EXPECT_LT(angleGap(e.z, -45), 0.01f);
    runFor(1.5);
    e = tilted.eulerAngles();
    EXPECT_LT(angleGap(e.x, 20), 0.01f);
    EXPECT_LT(angleGap(e.y, 30), 0.01f);
    EXPECT_LT(angleGap(e.z, -90), 0.01f);
}

TEST_F(TweenFixture, RotateByTurnsAboutTheObjectsOwnAxes) {
    // Parent turned 90 degrees about world y: the child's own z axis is world x.
    SceneObject& parent = createObject("parent");
    parent.setEulerAngles({0, 90, 0});
    SceneObject& child = createObject("child", &parent);
    Tween::rotateBy(child, {.z = 0.25f, .duration = 1});
    runFor(1.5);
    // The turn is multiplied on the right, so it applies in the child's own frame; on the left it
    // would be about the world's z.
    const Quat expected = parent.rotation() * glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1));
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_GT(std::abs(glm::dot(child.rotation(), expected)), 1 - 1e-5f);
    EXPECT_EQ(parent.eulerAngles(), Vec3(0, 90, 0));
}

TEST_F(TweenFixture, WorldAndLocalSpace) {
    SceneObject& parent = createObject("parent");
    parent.setPosition({0, 10, 0});
    SceneObject& a = createObject("world", &parent);
    SceneObject& b = createObject("local", &parent);
    Tween::moveTo(a, {.y = 1, .duration = 1});
    Tween::moveTo(b, {.y = 1, .duration = 1, .space = Space::Local});
    runFor(1.5);
    EXPECT_FLOAT_EQ(a.position().y, 1.0f);
    // Local y of 1 under a parent at 10 is 11 in the world; the other tween names no space and
    // aims at world y.
    EXPECT_FLOAT_EQ(b.position().y, 11.0f);
}

TEST(TweenEase, CurveShapes) {
    EXPECT_EQ(Tween::ease(Ease::Linear, 0.3f), 0.3f);
    for (Ease e : {Ease::Linear, Ease::InExpo, Ease::OutExpo, Ease::InOutExpo}) {
        // The ends must be exact: the bare formula 2^(10(t-1)) gives about 0.001 at 0, which would
        // start a tween with a small jump.
        EXPECT_EQ(Tween::ease(e, 0), 0.0f);
        EXPECT_EQ(Tween::ease(e, 1), 1.0f);
        float last = 0;
        for (int i = 1; i <= 100; ++i) {
            float v = Tween::ease(e, i / 100.0f);
            // Flat stretches are allowed, but a curve must not step back.
            EXPECT_GE(v, last);
            last = v;
        }
    }
    // Exponential ease-in: 2^(10(t-1)), slow start, fast end.
    EXPECT_NEAR(Tween::ease(Ease::InExpo, 0.5f), 1.0f / 32, 1e-6f);
    // 2^(10 * -0.1) is one half; the ease-out at 0.1 is the mirror image, 1 - 0.5.
    EXPECT_NEAR(Tween::ease(Ease::InExpo, 0.9f), 0.5f, 1e-6f);
    EXPECT_NEAR(Tween::ease(Ease::OutExpo, 0.1f), 0.5f, 1e-6f);
}

TEST_F(TweenFixture, ExponentialEaseInOnAnObjectAndItsWayBack) {
    SceneObject& o = createObject("o");
    Tween::moveTo(o, {.x = 64, .ease = Ease::InExpo, .duration = 1, .loop = Loop::PingPong});
    runFor(0.5);
    EXPECT_NEAR(o.position().x, 2.0f, 1e-4f);  // 64 * 2^-5
    runFor(0.375);
    // At 0.875 s the exponent is 10 * -0.125 = -1.25, so x is about 26.9.
    EXPECT_NEAR(o.position().x, 64 * std::pow(2.0f, -1.25f), 1e-3f);
    runFor(0.625);  // halfway back: the way there played backwards
    EXPECT_NEAR(o.position().x, 2.0f, 1e-4f);
}

TEST_F(TweenFixture, ZeroDistanceMeansNoMovement) {
    SceneObject& pole = createObject("pole");
    pole.setPosition({1, 2, 3});
    pole.setEulerAngles({0, 0, 40});
    const Quat rot = pole.rotation();
    const TweenId a = Tween::moveTo(pole, {.y = 2, .speed = 2, .loop = Loop::PingPong, .delay = 0.5f});
    // 400 degrees is the same heading as 40, so there is nothing to turn.
    const TweenId b = Tween::rotateTo(pole, {.z = 400, .speed = 10, .loop = Loop::PingPong});
    const TweenId c = Tween::rotateBy(pole, {.x = 0, .speed = 100, .loop = Loop::PingPong});
    // A tween with no distance is accepted, not refused, so it still gets a nonzero id.
    ASSERT_TRUE(a && b && c);
    runFor(0.25);
    EXPECT_TRUE(Tween::running(a));  // still waiting out its delay
    runFor(3);
    EXPECT_EQ(pole.position(), Vec3(1, 2, 3));
    // Compared exactly, so even rewriting the same angles with a rounding error would show.
    EXPECT_EQ(pole.rotation(), rot);
    // Ping-pong without a loop count otherwise runs on without end; with no distance it finishes.
    EXPECT_FALSE(Tween::running(a) || Tween::running(b) || Tween::running(c));
}

TEST_F(TweenFixture, TimeScaleZeroHoldsItAndItGoesOnAfter) {
    SceneObject& o = createObject("o");
    Tween::moveTo(o, {.x = 4, .duration = 2, .delay = 1});
    runFor(0.5);
    rt.setTimeScale(0);
    // Frames are counted by hand, since runFor waits for game time, which stands still here.
    for (int i = 0; i < 200; ++i) rt.frame(kDt);  // holds the delay
    rt.setTimeScale(1);
    runFor(1.5);  // 0.5 of the delay left, then 1 s of movement
    // 4 units in 2 s is 2 units/s, so 1 s of movement gives 2.
    EXPECT_NEAR(o.position().x, 2.0f, 1e-4f);
    rt.setTimeScale(0);
    for (int i = 0; i < 200; ++i) rt.frame(kDt);  // holds the movement
    EXPECT_NEAR(o.position().x, 2.0f, 1e-4f);
    rt.setTimeScale(1);
    runFor(0.5);
    EXPECT_NEAR(o.position().x, 3.0f, 1e-4f);
    rt.setTimeScale(2);
    for (int i = 0; i < 8; ++i) rt.frame(kDt);  // 1/8 s real is 1/4 s of game time
    EXPECT_NEAR(o.position().x, 3.5f, 1e-4f);
}

TEST_F(TweenFixture, InactiveObjectsAreStillTweened) {
    SceneObject& parent = createObject("parent");
    SceneObject& child = createObject("child", &parent);
    SceneObject& own = createObject("own");
    Tween::moveTo(child, {.x = 2, .duration = 1});
    Tween::moveTo(own, {.x = 2, .duration = 1});
    // One object is inactive through its parent, the other by its own flag.
    parent.setActive(false);
    own.setActive(false);
    runFor(0.5);
    EXPECT_NEAR(child.position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(own.position().x, 1.0f, 1e-4f);
    own.setActive(true);
    runFor(1);
    EXPECT_FLOAT_EQ(own.position().x, 2.0f);
    EXPECT_FLOAT_EQ(child.position().x, 2.0f);
}

TEST_F(TweenFixture, TweensDieWithTheirObject) {
    SceneObject& parent = createObject("parent");
    SceneObject& child = createObject("child", &parent);
    SceneObject& other = createObject("other");
    const TweenId a = Tween::moveTo(child, {.x = 2, .duration = 1, .loop = Loop::PingPong});
    const TweenId b = Tween::rotateBy(parent, {.z = 1, .duration = 1, .loop = Loop::Restart});
    const TweenId c = Tween::moveTo(other, {.x = 2, .duration = 1, .loop = Loop::PingPong});
    runFor(0.25);
    destroy(parent);
    EXPECT_TRUE(Tween::running(a));  // still there until the end of the frame
    rt.frame(kDt);
    EXPECT_FALSE(Tween::running(a));
    EXPECT_FALSE(Tween::running(b));
    EXPECT_TRUE(Tween::running(c));
    // The tweens on the destroyed parent and on its child are gone together; the one on other is
    // left.
    EXPECT_EQ(tweens->size(), 1u);
    runFor(1);  // stepping on goes on without the freed objects
    EXPECT_EQ(Tween::countOn(other), 1);
}

TEST_F(TweenFixture, CancelStopsWhereItIs) {
    SceneObject& o = createObject("o");
    const TweenId a = Tween::moveTo(o, {.x = 2, .duration = 1});
    Tween::rotateBy(o, {.y = 1, .duration = 1});
    runFor(0.5);
    Tween::cancel(a);
    EXPECT_EQ(Tween::countOn(o), 1);
    runFor(1);
    EXPECT_NEAR(o.position().x, 1.0f, 1e-4f);
    // The first rotation ended during the last second, so cancelAll needs a new one to act on.
    Tween::rotateBy(o, {.y = 1, .duration = 1});
    Tween::cancelAll(o);
    EXPECT_EQ(Tween::countOn(o), 0);
}

TEST_F(TweenFixture, BadSettingsAreRefusedWithAReason) {
    SceneObject& o = createObject("o");
    struct Bad {
        TweenSettings s;
        std::string reason;
    };
    // Apart from the empty entry, each row has one bad field, so the reason found in the log
    // belongs to that field.
    const std::vector<Bad> bad = {
        {{}, "no axis given"},
        {{.x = NAN}, "not a finite number"},
        {{.x = 1, .speed = -1}, "speed must be 0 or more"},
        {{.x = 1, .duration = 0}, "duration must be above 0"},
        {{.x = 1, .delay = -1}, "delay must be 0 or more"},
        {{.x = 1, .loop = Loop::PingPong, .loops = -2}, "loops must be"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.reason);
        EXPECT_EQ(Tween::moveTo(o, b.s), 0u);
        // Taking the lines empties the capture, so each turn counts only its own; the count is
        // asserted before lines[0] is read.
        auto lines = LogCapture::take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, "error");
        EXPECT_NE(lines[0].text.find("tween on o refused"), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(b.reason), std::string::npos) << lines[0].text;
    }
    EXPECT_EQ(Tween::countOn(o), 0);
}

TEST_F(TweenFixture, InstallingTwiceKeepsOneSystemAndItsTweens) {
    SceneObject& o = createObject("o");
    Tween::moveTo(o, {.x = 2, .duration = 1});
    // A second install must return the fixture's system, and the tween begun before it must carry
    // on.
    EXPECT_EQ(&TweenSystem::install(rt), tweens);
    runFor(0.5);
    EXPECT_NEAR(o.position().x, 1.0f, 1e-4f);  // stepped once per frame, not twice
}

}  // namespace
