/*
 * Runs two moving obstacles under the tween and physics systems and samples their pose at chosen
 * times. A pole travels between its own height and a target height, and a plank's pivot swings
 * from 0 to -90 degrees and back. Sample times have to rise within a test, as the runtime only
 * steps forward.
 */
#include <cmath>

#include "platform/Physics.h"
#include "props/moveup.h"
#include "props/plank.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

// Takes the shorter way round the circle, as an angle may be reported as 270 instead of -90: the
// difference of 360 becomes 0. The result lies between 0 and 180.
float angleGap(float a, float b) {
    float d = std::fmod(std::abs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

using MovingObstacles = PropsFixture;

TEST_F(MovingObstacles, PoleWaitsItsDelayThenSinksAndRisesAtSpeedTwo) {
    SceneObject& pole = createObject("pole");
    pole.setPosition({4, 3, -2});
    pole.add<BoxCollider>().setSize({0.3f, 2, 0.3f});
    auto& m = pole.add<moveup>();
    m.movedownpoint = 1;
    m.delay = 2;
    rt.frame(kDt);
    EXPECT_EQ(pole.tag(), "pole");
    // The 2 units from 3 down to 1 take 1 s, so a round trip lasts 2 s, and the delay comes only
    // once. At 60.25, 58.25 s of motion leave 0.25 s of a trip: 3 - 0.5 = 2.5.
    struct Sample { double t; float y; };
    for (Sample s : {Sample{1, 3}, {2, 3}, {2.5, 2}, {3, 1}, {3.5, 2}, {4, 3}, {4.5, 2}, {5, 1}, {6, 3}, {60.25, 2.5f}}) {
        runUntil(s.t);
        EXPECT_NEAR(pole.position().y, s.y, 1e-3f) << "t = " << s.t;
        EXPECT_FLOAT_EQ(pole.position().x, 4);
        EXPECT_FLOAT_EQ(pole.position().z, -2);
    }
}

TEST_F(MovingObstacles, PoleAtItsTargetHeightDoesNotMove) {
    SceneObject& pole = createObject("pole");
    pole.setPosition({0, 3, 0});
    auto& m = pole.add<moveup>();
    m.movedownpoint = 3;
    m.delay = 0.5f;
    for (double t : {0.25, 1.0, 5.0}) {
        runUntil(t);
        EXPECT_EQ(pole.position(), Vec3(0, 3, 0)) << "t = " << t;
    }
    EXPECT_EQ(pole.tag(), "pole");
}

TEST_F(MovingObstacles, PoleColliderFollowsTheTween) {
    SceneObject& pole = createObject("pole");
    pole.setPosition({0, 3, 0});
    pole.add<BoxCollider>().setSize({1, 2, 1});
    pole.add<moveup>().movedownpoint = 1;
    // The box is 2 tall, so its top is 1 above the pole's height: at 0.5 s, 2 + 1 = 3.
    for (auto [t, top] : {std::pair{0.5, 3.0f}, {1.0, 2.0f}, {1.5, 3.0f}}) {
        runUntil(t);
        auto hit = Physics::raycast({0, 10, 0}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit) << "t = " << t;
        EXPECT_EQ(hit->object, &pole);
        EXPECT_NEAR(hit->point.y, top, 0.02f) << "t = " << t;
    }
}

TEST_F(MovingObstacles, PlankSwingsToMinus90InNineSecondsAndBack) {
    SceneObject& pivot = createObject("Cylinder (2)");
    pivot.setPosition({1, 0.5f, 0});
    SceneObject& board = createObject("board", &pivot);
    board.setLocalPosition({0, 2, 0});
    board.add<BoxCollider>().setSize({0.2f, 4, 1});
    pivot.add<plank>();
    rt.frame(kDt);
    EXPECT_EQ(board.tag(), "pole");
    EXPECT_EQ(pivot.tag(), "Untagged");
    struct Sample { double t; float z; };
    // Motion starts at 0.5 s: at 5 s half of the 9 s swing is done, which is -45.
    for (Sample s : {Sample{0.5, 0}, {5, -45}, {9.5, -90}, {14, -45}, {18.5, 0}, {27.5, -90}, {36.5, 0}}) {
        runUntil(s.t);
        const Vec3 e = pivot.eulerAngles();
        EXPECT_LT(angleGap(e.z, s.z), 0.05f) << "t = " << s.t << " z = " << e.z;
        EXPECT_LT(angleGap(e.x, 0), 0.01f);
        EXPECT_LT(angleGap(e.y, 0), 0.01f);
    }
    // The board swings with its pivot: at -90 it points along world +x.
    runUntil(45.5);
    // The local (0, 2, 0) turned by -90 about z is (2, 0, 0); the pivot's (1, 0.5, 0) is added.
    EXPECT_NEAR(board.position().x, 3.0f, 0.01f);
    EXPECT_NEAR(board.position().y, 0.5f, 0.01f);
}

TEST_F(MovingObstacles, PlankWithoutBoardLogsAndStillSwings) {
    SceneObject& pivot = createObject("Lone");
    pivot.add<plank>();
    rt.frame(kDt);
    auto lines = logTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "plank Lone has no board (child 0) to tag");
    EXPECT_EQ(pivot.tag(), "Untagged");
    runUntil(5);
    EXPECT_LT(angleGap(pivot.eulerAngles().z, -45), 0.05f);
}

}  // namespace
