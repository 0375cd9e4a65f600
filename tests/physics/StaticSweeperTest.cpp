// The kept list of static boxes answers sphere casts as the world's sweep does, and
// follows every change to the static colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Physics.h"

using namespace ts;

namespace {

// Holds a fresh runtime, world and sweeper for each test, so no list of boxes is carried from one
// test into the next.
struct SweeperFixture : ::testing::Test {
    Runtime rt;
    std::unique_ptr<PhysicsWorld> world;
    Physics::StaticSweeper sweeper;

    SweeperFixture() {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        world = PhysicsWorld::install(rt);
        // Without gravity the car's body stays where it was put during the frames, so the expected
        // distances hold.
        world->setGravity({0, 0, 0});
    }

    // The size is the full edge length, not a half extent: a box at x = 5 of size 1 has its near
    // face at 4.5, so a ball of radius 0.25 coming from the origin stops after 4.25.
    SceneObject& box(const char* name, Vec3 pos, Vec3 size) {
        SceneObject& o = createObject(name);
        o.setPosition(pos);
        o.add<BoxCollider>().setSize(size);
        return o;
    }

    // The sweeper's answer, checked against the world's own sweep.
    std::optional<Physics::RayHit> cast(Vec3 from, Vec3 dir, float reach = 12, float radius = 0.25f,
                                        uint32_t mask = ~0u) {
        // Both sweeps get the same arguments, so a difference can only come from how they answer.
        // The checks here are the EXPECT kind because gtest's fatal ones need a function returning
        // void; the test for two hits below therefore has to guard the dereferences.
        auto kept = sweeper.sphereCast(from, radius, dir, reach, mask);
        auto bullet = Physics::sphereCast(from, radius, dir, reach, mask);
        EXPECT_EQ(bool(kept), bool(bullet));
        if (kept && bullet) {
            EXPECT_EQ(kept->object, bullet->object);
            // Sharp edges where Bullet's are rounded by the margin: never later, a little sooner.
            EXPECT_LE(kept->distance, bullet->distance + 2e-3f);
            EXPECT_GE(kept->distance, bullet->distance - 0.04f);
        }
        return kept;
    }
};

}  // namespace

// One scene serves all the cases, with a different target in each direction from the origin. The
// trigger and the car's body stand in front of a further box, so wrongly counting either would
// show as another object and a shorter distance.
TEST_F(SweeperFixture, MeetsBoxesOnTheirFacesEdgesAndCornersAsTheWorldDoes) {
    box("wall", {5, 0, 0}, {1, 4, 4}).setLayer(5);
    box("turned", {0, 0, 6}, {2, 2, 2}).setRotation(glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0)));
    box("corner", {4, 4, 4}, {2, 2, 2});
    box("far", {-9, 0, 0}, {1, 1, 1});
    box("zone", {-5, 0, 0}, {1, 1, 1}).get<BoxCollider>()->setTrigger(true);
    box("back", {0, 0, -8}, {1, 1, 1});
    // The box under this rigidbody lies between the origin and "back". The cast has to pass it and
    // stop at the further face: 8 - 0.5 - 0.25 = 7.25.
    SceneObject& car = createObject("car");
    car.setPosition({0, 0, -4});
    car.add<Rigidbody>();
    box("Body", {0, 0, -4}, {1, 1, 1}).setParent(&car);
    rt.frame(Time::fixedStep);

    // The direction need not have unit length. The distance is how far the ball's centre travels
    // in world units, and it is not looked at when no hit is expected.
    struct Case {
        const char* what;
        Vec3 dir;
        const char* hit;  // nullptr: nothing
        float distance;
        // One bit per layer; clearing bit 5 leaves out the wall, which was put on layer 5.
        uint32_t mask = ~0u;
    };
    // The nearest corner of the box at (4, 4, 4) is (3, 3, 3), which is 3 x sqrt(3) = 5.196 away;
    // less the radius this gives 4.946.
    const float diagonal = 3 * std::sqrt(3.0f) - 0.25f;
    const Case cases[] = {
        {"a face", {1, 0, 0}, "wall", 4.25f},
        {"an edge of a turned box", {0, 0, 1}, "turned", 6 - std::sqrt(2.0f) - 0.25f},
        {"a corner", {1, 1, 1}, "corner", diagonal},
        {"through a trigger", {-1, 0, 0}, "far", 8.25f},
        {"through a body", {0, 0, -1}, "back", 7.25f},
        {"a layer left out", {1, 0, 0}, nullptr, 0, ~(1u << 5)},
        {"nothing there", {0, 1, 0}, nullptr, 0},
        {"past the reach", {1, 0.2f, 0}, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The short reach is picked by the case's text, so renaming that case would give it 12 and
        // make it hit: the ball meets the wall after 4.25 x sqrt(1.04) = 4.33, just beyond 4.
        const float reach = std::string(c.what) == "past the reach" ? 4.0f : 12.0f;
        auto hit = cast({0, 0, 0}, c.dir, reach, 0.25f, c.mask);
        ASSERT_EQ(bool(hit), c.hit != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit->object->name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        // The point is on the box, the normal points back at the ball.
        EXPECT_NEAR(glm::distance(hit->point, Vec3(0.0f) + glm::normalize(c.dir) * hit->distance), 0.25f, 1e-3f);
        EXPECT_LT(glm::dot(hit->normal, glm::normalize(c.dir)), 0.0f);
    }
}

// A list kept from before a change would hit what is gone and miss what came.
TEST_F(SweeperFixture, FollowsStaticCollidersThatMoveLeaveAndCome) {
    SceneObject& wall = box("wall", {5, 0, 0}, {1, 4, 4});
    rt.frame(Time::fixedStep);
    // Returns -1 when nothing is met. It goes through cast(), so each step is also compared with
    // the world's own sweep.
    auto distance = [&] {
        auto hit = cast({0, 0, 0}, {1, 0, 0});
        return hit ? hit->distance : -1.0f;
    };
    // The steps build on one another: each change starts from the state the one before it left, so
    // their order matters.
    struct Step {
        const char* what;
        std::function<void()> change;
        float distance;
    };
    // Filled in by the step that adds a box and used by the one that destroys it; the steps
    // capture it by reference.
    SceneObject* added = nullptr;
    const Step steps[] = {
        {"as built", [] {}, 4.25f},
        {"moved in", [&] { wall.setPosition({3, 0, 0}); }, 2.25f},
        {"after frames", [&] { for (int i = 0; i < 3; ++i) rt.frame(Time::fixedStep); }, 2.25f},
        {"switched off", [&] { wall.setActive(false); }, -1},
        {"a box added", [&] { added = &box("new", {8, 0, 0}, {1, 1, 1}); }, 7.25f},
        {"switched on", [&] { wall.setActive(true); }, 2.25f},
        {"turned trigger", [&] { wall.get<BoxCollider>()->setTrigger(true); }, 7.25f},
        {"destroyed", [&] { destroy(*added); rt.frame(Time::fixedStep); }, -1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Most changes run no frame before the cast that follows, so the sweeper has to notice
        // them at once and not at the next frame.
        s.change();
        EXPECT_NEAR(distance(), s.distance, 1e-3f);
    }
}

// Where the answer is Bullet's own: another shape near, or the ball starting in touch.
TEST_F(SweeperFixture, LeavesOtherShapesAndStartsInTouchToTheWorld) {
    box("wall", {5, 0, 0}, {1, 4, 4});
    SceneObject& ball = createObject("ball");
    ball.setPosition({0, 0, 5});
    auto mesh = std::make_shared<Mesh>();
    // A tetrahedron reaching from z = 4 to z = 6 once placed, so it is a shape that a list of
    // boxes cannot describe.
    mesh->positions = {{-1, -1, -1}, {1, -1, -1}, {0, 1, -1}, {0, 0, 1}};
    mesh->indices = {0, 1, 2, 0, 1, 3, 1, 2, 3, 2, 0, 3};
    mesh->computeBounds();
    ball.add<MeshCollider>().mesh = mesh;
    rt.frame(Time::fixedStep);
    // Towards the wall, towards the mesh, and towards nothing. The sweeper is called directly
    // because the distances must be equal here, not merely within the tolerances of cast().
    for (Vec3 dir : {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)}) {
        auto kept = sweeper.sphereCast({0, 0, 0}, 0.25f, dir, 12);
        auto bullet = Physics::sphereCast({0, 0, 0}, 0.25f, dir, 12);
        ASSERT_EQ(bool(kept), bool(bullet));
        if (kept) {
        EXPECT_EQ(kept->distance, bullet->distance);
    }
    }
    // Away from the mesh, the ball already touching the wall.
    ball.setActive(false);
    // The wall's face is at 4.5 and the ball reaches 4.4 + 0.25 = 4.65, so the two overlap by 0.15
    // before the sweep begins.
    auto kept = sweeper.sphereCast({4.4f, 0, 0}, 0.25f, {1, 0, 0}, 5);
    auto bullet = Physics::sphereCast({4.4f, 0, 0}, 0.25f, {1, 0, 0}, 5);
    ASSERT_EQ(bool(kept), bool(bullet));
    if (kept) {
        EXPECT_EQ(kept->distance, bullet->distance);
    }
}
