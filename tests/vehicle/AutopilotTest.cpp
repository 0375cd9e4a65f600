#include <algorithm>
#include <cmath>


#include "tests/vehicle/Fixture.h"
#include "vehicle/Autopilot.h"

namespace ts::test {
namespace {

using vehicle::Autopilot;
using vehicle::AutopilotPath;

class Driver : public CarOnGround {
protected:
    Autopilot* pilot = nullptr;

    void give(AutopilotPath path) {
        pilot = &Autopilot::engage(std::move(path));
    }
    // Runs the driver to its end; fails on a jump that physics cannot make.
    double driveToEnd(double limit, float* slowest = nullptr) {
        Vec3 last = pos();
        float maxStep = 0, minSpeed = 0;
        double t = runUntil([&] {
            maxStep = std::max(maxStep, glm::distance(pos(), last));
            last = pos();
            minSpeed = std::min(minSpeed, vc->currentSpeed);
            return pilot->finished();
        }, limit);
        EXPECT_LT(maxStep, 0.3f) << "the car jumped";
        if (slowest) *slowest = minSpeed;
        return t;
    }
};

static AutopilotPath::Point pt(float x, float z, bool reverse = false, std::string wait = {}) {
    return {Vec3(x, 0, z), reverse, std::move(wait)};
}

TEST_F(Driver, DrivesAnLAndBacksIntoABay) {
    // Up the lane, right round the corner, past the bay, then straight back into it.
    give({{pt(0, 8), pt(1.5f, 12.5f), pt(6, 14), pt(13, 14), pt(7, 14, true)}});
    float slowest = 0;
    double t = driveToEnd(60, &slowest);
    ASSERT_TRUE(pilot->finished()) << "stuck at point " << pilot->targetIndex() << " at " << pos().x << ","
                                   << pos().z;
    EXPECT_LT(t, 60);
    EXPECT_LT(glm::distance(Vec2(pos().x, pos().z), Vec2(7, 14)), 0.5f);
    EXPECT_TRUE(vc->reverse());
    EXPECT_LT(slowest, -2.0f);            // the last leg really was driven backwards
    EXPECT_GT(car->forward().x, 0.95f);   // nose still towards +X, as it came in
    run(1);
    EXPECT_LT(std::abs(vc->currentSpeed), 0.3f);
}

TEST_F(Driver, SteersThroughTheTouchButtonsToo) {
    OnScreenControls::scheme = ControlScheme::TouchButtons;
    give({{pt(0, 8), pt(1.5f, 12.5f), pt(6, 14), pt(13, 14), pt(7, 14, true)}});
    driveToEnd(60);
    ASSERT_TRUE(pilot->finished());
    EXPECT_LT(glm::distance(Vec2(pos().x, pos().z), Vec2(7, 14)), 0.5f);
}

TEST_F(Driver, ReversesAroundACornerIntoABay) {
    // Past the bay's mouth, then backwards round a right angle into it.
    give({{pt(0, 12), pt(0, 6, true), pt(0.5f, 3.5f, true), pt(3, 2, true), pt(8, 2, true)}});
    driveToEnd(60);
    ASSERT_TRUE(pilot->finished()) << "stuck at point " << pilot->targetIndex() << " at " << pos().x << ","
                                   << pos().z;
    EXPECT_LT(glm::distance(Vec2(pos().x, pos().z), Vec2(8, 2)), 0.5f);
    EXPECT_LT(car->forward().x, -0.9f);  // backed in: the nose points out of the bay
}

TEST_F(Driver, UsesTheGearLeverButtonWhenThereIsOne) {
    int presses = 0;
    auto& btn = createObject("gearbtn").add<Button>();
    btn.addListener([&] {
        ++presses;
        gearbar->setValue(gearbar->value() >= 0.5f ? 0.0f : 1.0f);
        vc->body()->setVelocity(Vec3(0.0f));
        vc->currentSpeed = 0;
    });
    give({{pt(0, 6), pt(0, 2, true)}});
    driveToEnd(30);
    ASSERT_TRUE(pilot->finished());
    EXPECT_EQ(presses, 1);
    EXPECT_LT(std::abs(pos().z - 2), 0.5f);
}

// A gate that stands in the lane until `openAt` seconds, then lifts out of it.
class Gate : public Component {
public:
    double openAt = 3;
    void update() override {
        if (Time::time() >= openAt) object().setPosition({0, 5, 8});
    }
};

TEST_F(Driver, WaitsForAGateToOpen) {
    auto& gate = createObject("Gate1");
    gate.setPosition({0, 1, 8});
    gate.add<BoxCollider>().setSize({4, 2, 0.3f});
    auto& g = gate.add<Gate>();
    g.openAt = Time::time() + 4;
    int contacts = 0;
    struct Counter : Component {
        int* n;
        void contactBegin(SceneObject& o) override { if (o.name() == "Gate1") ++*n; }
    };
    car->add<Counter>().n = &contacts;
    give({{pt(0, 4, false, "Gate1"), pt(0, 14)}});
    run(3);
    EXPECT_TRUE(pilot->waitingForGate());
    EXPECT_LT(pos().z, 5.0f);
    driveToEnd(30);
    ASSERT_TRUE(pilot->finished());
    EXPECT_EQ(contacts, 0);
    EXPECT_LT(std::abs(pos().z - 14), 0.5f);
}

// A pole that rises out of the lane and sinks back into it, over and over.
class RisingPole : public Component {
public:
    float low = 1, high = 6, speed = 2;
    void update() override {
        float span = high - low, t = float(std::fmod(Time::time() * speed, 2.0 * span));
        Vec3 p = object().position();
        p.y = t < span ? low + t : high - (t - span);
        object().setPosition(p);
    }
};

TEST_F(Driver, TimesItsPassThroughARisingPole) {
    auto& pole = createObject("Pole1");
    pole.setPosition({0, 1, 9});
    pole.add<BoxCollider>().setSize({4, 0.3f, 0.3f});
    pole.add<RisingPole>();
    int contacts = 0;
    struct Counter : Component {
        int* n;
        void contactBegin(SceneObject& o) override { if (o.name() == "Pole1") ++*n; }
    };
    car->add<Counter>().n = &contacts;
    give({{pt(0, 5, false, "Pole1"), pt(0, 18)}});
    run(4);
    EXPECT_TRUE(pilot->waitingForGate());
    driveToEnd(40);
    ASSERT_TRUE(pilot->finished());
    EXPECT_EQ(contacts, 0);
    EXPECT_LT(std::abs(pos().z - 18), 0.5f);
}

TEST_F(Driver, SaysSoWhenAWallBlocksThePath) {
    auto& wall = createObject("Wall");
    wall.setPosition({0, 1, 7});
    wall.add<BoxCollider>().setSize({6, 2, 0.5f});
    give({{pt(0, 14)}});
    run(8);
    EXPECT_FALSE(pilot->finished());
    EXPECT_TRUE(pilot->stuck());
    EXPECT_LT(pos().z, 7.0f);
    EXPECT_GT(car->up().y, 0.98f);  // pushing, not climbing or tipping
}

TEST(AutopilotLane, GateCollidersInAndOutOfTheLane) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    struct Case { Vec3 at; Vec3 size; bool clear; };
    const Case cases[] = {
        {{0, 1, 5}, {3, 1, 0.3f}, false},   // across the lane
        {{4, 1, 5}, {1, 1, 0.3f}, true},    // beside it
        {{0, 3.6f, 5}, {3, 1, 0.3f}, true}, // raised above the roof
        {{0, -1, 5}, {3, 1, 0.3f}, true},   // sunk into the ground
        {{0, 1, 20}, {3, 1, 0.3f}, true},   // beyond the lane's end
    };
    for (const Case& c : cases) {
        auto& root = createObject("G");
        auto& board = createObject("Board", &root);  // a plank's board is its child
        board.setPosition(c.at);
        board.add<BoxCollider>().setSize(c.size);
        float reach = 0;
        EXPECT_EQ(Autopilot::laneClear(root, {0, 0, 0}, {0, 0, 10}, 1.8f, 1.5f, &reach), c.clear)
            << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_NEAR(reach, c.at.z + c.size.z / 2, 0.01f);
        destroy(root);
        rt.frame(1.0 / 60);
    }
}

}  // namespace
}  // namespace ts::test
