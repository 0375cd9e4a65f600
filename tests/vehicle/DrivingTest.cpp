#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "platform/Rendering.h"
#include "tests/vehicle/Fixture.h"

namespace ts::test {
namespace {

using Driving = CarOnGround;

TEST_F(Driving, StandsLevelOnItsWheels) {
    EXPECT_TRUE(vc->grounded());
    EXPECT_NEAR(pos().y, 0.0f, 0.08f);
    EXPECT_GT(car->up().y, 0.999f);
    EXPECT_NEAR(vc->currentSpeed, 0.0f, 0.2f);
    EXPECT_FALSE(vc->reverse());
}

class MaxSpeed : public CarOnGround, public ::testing::WithParamInterface<float> {};

TEST_P(MaxSpeed, FullThrottleSettlesAtTheLimit) {
    vc->maxSpeed = GetParam();
    pedals(1, 0);
    float peak = 0;
    runUntil([&] { peak = std::max(peak, vc->currentSpeed); return false; }, 9);
    EXPECT_LE(peak, GetParam() + 1.5f);
    EXPECT_GE(vc->currentSpeed, GetParam() - 2.5f);
    EXPECT_GT(pos().z, 20.0f);  // it went forward, along +Z
    EXPECT_NEAR(pos().x, 0.0f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(SpeedList, MaxSpeed, ::testing::Values(40.0f, 50.0f, 60.0f));

TEST_F(Driving, BrakePedalStopsWithinAShortDistance) {
    pedals(1, 0);
    runUntil([&] { return vc->currentSpeed >= 25; }, 6);
    ASSERT_GE(vc->currentSpeed, 25.0f);
    pedals(0, 1);
    run(1.0 / 60);
    float startZ = pos().z;
    double t = runUntil([&] { return std::abs(vc->currentSpeed) < 0.2f; }, 4);
    EXPECT_LT(t, 1.5);
    EXPECT_LT(pos().z - startZ, 4.0f);  // 25 km/h
    EXPECT_TRUE(vc->braking());
    for (Light* l : vc->brakeLights) EXPECT_GT(l->intensity, 0.0f);
    // Held: it stays put.
    float z = pos().z;
    run(1);
    EXPECT_NEAR(pos().z, z, 0.05f);
    pedals(0, 0);
    run(0.1);
    for (Light* l : vc->brakeLights) EXPECT_EQ(l->intensity, 0.0f);
}

TEST_F(Driving, ReverseGearDrivesBackwardsUpToTheLimit) {
    gearbar->setValue(1);
    vc->maxSpeed = 40;
    pedals(1, 0);
    run(1);
    EXPECT_TRUE(vc->reverse());
    for (Light* l : vc->reverseLights) EXPECT_GT(l->intensity, 0.0f);
    float slowest = 0;
    runUntil([&] { slowest = std::min(slowest, vc->currentSpeed); return false; }, 8);
    EXPECT_LT(pos().z, -20.0f);
    EXPECT_GE(slowest, -41.5f);
    EXPECT_LE(vc->currentSpeed, -37.0f);
}

TEST_F(Driving, HandbrakeStopsTheCar) {
    auto& button = createObject("Handbrake").add<HandbrakeButton>();
    for (bool scripted : {false, true}) {
        pedals(1, 0);
        runUntil([&] { return vc->currentSpeed >= 20; }, 6);
        ASSERT_GE(vc->currentSpeed, 20.0f);
        pedals(0, 0);
        if (scripted) OnScreenControls::setHandbrake(true);
        else button.pressed = true;
        double t = runUntil([&] { return std::abs(vc->currentSpeed) < 0.2f; }, 5);
        EXPECT_LT(t, 2.5) << (scripted ? "script hold" : "button");
        EXPECT_GT(car->up().y, 0.99f);
        OnScreenControls::setHandbrake(false);
        button.pressed = false;
    }
}

TEST_F(Driving, FullLockTurnsTightlyToTheRight) {
    OnScreenControls::setSteer(1);
    vc->maxSpeed = 10;
    pedals(0.6f, 0);
    Vec3 start = pos();
    float farthest = 0, maxX = -1e9f;
    double t = runUntil([&] {
        farthest = std::max(farthest, glm::distance(pos(), start));
        maxX = std::max(maxX, pos().x);
        return car->forward().z < -0.999f;  // turned half way round
    }, 15);
    EXPECT_LT(t, 15);
    EXPECT_GT(maxX, 2.0f);  // right is +X
    // The half circle's diameter (rear axle circle plus the body): a small radius.
    EXPECT_LT(farthest / 2, 5.5f);
    EXPECT_GT(vc->steerAngle(), 30.0f);
}

TEST_F(Driving, FullLockAtTopSpeedDoesNotTipTheCarOver) {
    vc->maxSpeed = 60;
    pedals(1, 0);
    runUntil([&] { return vc->currentSpeed >= 55; }, 10);
    ASSERT_GE(vc->currentSpeed, 55.0f);
    float lowest = 1;
    for (float steer : {1.0f, -1.0f, 1.0f}) {
        OnScreenControls::setSteer(steer);
        runUntil([&] { lowest = std::min(lowest, car->up().y); return false; }, 1.5);
    }
    EXPECT_GT(lowest, 0.95f);
    EXPECT_TRUE(vc->grounded());
}

TEST_F(Driving, WritingSpeedZeroStopsTheCarAtOnce) {
    pedals(1, 0);
    runUntil([&] { return vc->currentSpeed >= 30; }, 8);
    ASSERT_GE(vc->currentSpeed, 30.0f);
    pedals(0, 0);
    vc->body()->setVelocity(Vec3(0.0f));
    vc->currentSpeed = 0;
    run(2.0 / 60);
    EXPECT_LT(std::abs(vc->currentSpeed), 0.6f);
    float z = pos().z;
    run(0.5);
    EXPECT_NEAR(pos().z, z, 0.1f);
}

TEST_F(Driving, WritingASpeedSetsItAlongTheHeading) {
    vc->currentSpeed = 18;
    run(2.0 / 60);
    EXPECT_NEAR(vc->currentSpeed, 18.0f, 1.5f);
    EXPECT_NEAR(vc->body()->velocity().z, 5.0f, 0.5f);
}

TEST_F(Driving, FrozenBodyIsLeftAlone) {
    pedals(1, 0);
    run(1);
    vc->body()->setKinematic(true);
    Vec3 p = pos();
    run(1);
    EXPECT_NEAR(glm::distance(pos(), p), 0.0f, 0.01f);
    vc->body()->setKinematic(false);
    run(1);
    EXPECT_GT(glm::distance(pos(), p), 0.5f);
}

// Steering reaches the car through whichever scheme is active.
class Schemes : public CarOnGround, public ::testing::WithParamInterface<ControlScheme> {};

TEST_P(Schemes, SteerInputTurnsTheWheels) {
    OnScreenControls::scheme = GetParam();
    for (float x : {0.5f, -1.0f}) {
        OnScreenControls::setSteer(x);
        run(1);
        EXPECT_NEAR(vc->steerAngle() / vc->tuning.maxSteerDegrees, x, GetParam() == ControlScheme::TouchButtons ? 0.2f : 0.02f)
            << "steer " << x;
    }
    OnScreenControls::setSteer(0);
    run(1);
    EXPECT_NEAR(vc->steerAngle(), 0.0f, 0.5f * vc->tuning.maxSteerDegrees * 0.2f);
}

INSTANTIATE_TEST_SUITE_P(All, Schemes,
                         ::testing::Values(ControlScheme::SteeringWheel, ControlScheme::TouchButtons,
                                           ControlScheme::Tilt, ControlScheme::Joystick));

TEST(OnScreenControlsWidgets, OnlyTheActiveSchemesWidgetsShow) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    OnScreenControls::scheme = ControlScheme::TouchButtons;
    auto& root = createObject("carcontrolbuttons");
    auto& wheel = createObject("SteeringWheel", &root);
    auto& left = createObject("SteerLeft", &root);
    auto& right = createObject("SteerRight", &root);
    root.add<OnScreenControls>();
    rt.frame(1.0 / 60);
    EXPECT_FALSE(wheel.activeSelf());
    EXPECT_TRUE(left.activeSelf() && right.activeSelf());
    OnScreenControls::scheme = ControlScheme::Tilt;
    rt.frame(1.0 / 60);
    EXPECT_FALSE(wheel.activeSelf() || left.activeSelf() || right.activeSelf());
    OnScreenControls::scheme = ControlScheme::SteeringWheel;
    rt.frame(1.0 / 60);
    EXPECT_TRUE(wheel.activeSelf());
    EXPECT_FALSE(left.activeSelf());
}

// Every car of the store drives on the same ground: level, forward, and the small
// ones turn tighter than the big ones.
class EveryVehicle : public CarOnGround, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { setUpWith(GetParam()); }
};

TEST_P(EveryVehicle, SitsLevelAcceleratesAndTurns) {
    EXPECT_TRUE(vc->grounded());
    EXPECT_NEAR(pos().y, 0.0f, 0.1f);
    EXPECT_EQ(car->tag(), "Player");
    for (const char* child : {"Body", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "frontcol", "backcol"})
        EXPECT_NE(car->findChild(child), nullptr) << child;
    EXPECT_TRUE(car->findChild("frontcol")->get<BoxCollider>()->trigger());
    EXPECT_GT(car->findChild("frontcol")->localPosition().z, 0.0f);
    EXPECT_LT(car->findChild("backcol")->localPosition().z, 0.0f);
    pedals(1, 0);
    run(3);
    EXPECT_GT(vc->currentSpeed, 12.0f);
    EXPECT_GT(car->up().y, 0.99f);
    EXPECT_NEAR(pos().x, 0.0f, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Store, EveryVehicle, ::testing::Range(0, vehicle::kVehicleCount));

TEST(VehicleProfiles, EightDifferentCars) {
    std::set<std::tuple<float, float, float, float>> seen;
    std::set<std::string> names;
    std::set<float> topSpeeds;
    for (int i = 0; i < vehicle::kVehicleCount; ++i) {
        const auto& s = vehicle::vehicleProfile(i);
        seen.insert({s.length, s.mass, s.enginePower, s.maxSteerDegrees});
        names.insert(s.name);
        // One of the speed list's entries, so the list can show the car's own.
        EXPECT_TRUE(s.defaultMaxSpeed == 40 || s.defaultMaxSpeed == 50 || s.defaultMaxSpeed == 60) << s.name;
        topSpeeds.insert(s.defaultMaxSpeed);
    }
    EXPECT_GT(topSpeeds.size(), 1u);
    EXPECT_EQ(seen.size(), size_t(vehicle::kVehicleCount));
    EXPECT_EQ(names.size(), size_t(vehicle::kVehicleCount));
    EXPECT_THROW(vehicle::vehicleProfile(vehicle::kVehicleCount), std::out_of_range);
    EXPECT_THROW(vehicle::vehicleProfile(-1), std::out_of_range);
}

}  // namespace
}  // namespace ts::test

namespace ts::test {
namespace {

// A wall behind the car: the camera comes in front of it at once, stays clear of it by
// its clearance, and eases back out when the wall goes; a car body, a trigger or a low
// kerb far below the line of sight do not pull it in.
TEST_F(Driving, ChaseCameraStaysInFrontOfAWallBetweenItAndTheCar) {
    auto& camObj = createObject("cameracar");
    camObj.add<Camera>();
    auto& cam = camObj.add<ChaseCamera>();
    cam.distance = 3.6f;
    cam.height = 1.2f;
    run(0.5);
    const float back = -(camObj.position() - pos()).z;
    ASSERT_NEAR(back, 3.6f, 0.05f);
    auto& kerb = createObject("Kerb");  // 0.15 m high, 1 m behind the camera's spot
    kerb.setPosition({0, 0.075f, pos().z - 4.6f});
    kerb.add<BoxCollider>().setSize({6, 0.15f, 0.3f});
    auto& sensor = createObject("Sensor");
    sensor.setPosition({0, 1, pos().z - 2.8f});
    sensor.add<BoxCollider>().setSize({6, 2, 0.3f});
    sensor.get<BoxCollider>()->setTrigger(true);
    run(0.2);
    EXPECT_NEAR(-(camObj.position() - pos()).z, 3.6f, 0.05f);

    auto& wall = createObject("Wall");  // a metre high, 2.8 m behind the car's middle
    wall.setPosition({0, 0.5f, pos().z - 2.8f});
    wall.add<BoxCollider>().setSize({6, 1, 0.3f});
    // In front of the wall's face and its clearance away from the wall, from the very frame on.
    auto gap = [&] {
        const float behind = -(camObj.position() - pos()).z, face = 2.8f - 0.15f;
        EXPECT_LT(behind, face);
        EXPECT_GT(behind, 1.5f);
        return std::hypot(face - behind, std::max(0.0f, camObj.position().y - 1.0f));
    };
    run(1.0 / 60);
    EXPECT_GT(gap(), cam.clearance - 0.03f) << "not pulled in the very frame";
    run(1);
    EXPECT_GT(gap(), cam.clearance - 0.03f);
    EXPECT_GT(camObj.forward().z, 0.5f);  // still looking at the car

    destroy(wall);
    run(1.0 / 60);
    const float justAfter = -(camObj.position() - pos()).z;
    EXPECT_LT(justAfter, 3.0f);  // eases out, no jump
    run(2);
    EXPECT_NEAR(-(camObj.position() - pos()).z, 3.6f, 0.05f);
}

TEST_F(Driving, ChaseCameraFollowsFromBehindAtItsDistanceAndHeight) {
    auto& camObj = createObject("cameracar");
    camObj.add<Camera>();
    auto& cam = camObj.add<ChaseCamera>();
    run(0.1);
    auto offset = [&] { return camObj.position() - pos(); };
    EXPECT_NEAR(offset().z, -cam.distance, 0.05f);
    EXPECT_NEAR(offset().y, cam.height, 0.1f);
    EXPECT_GT(camObj.forward().z, 0.8f);  // looking at the car, ahead
    // Driving away: the camera keeps up, smoothly (no jump per frame).
    pedals(1, 0);
    Vec3 last = camObj.position();
    float maxStep = 0;
    runUntil([&] { maxStep = std::max(maxStep, glm::distance(camObj.position(), last)); last = camObj.position(); return false; }, 4);
    pedals(0, 1);
    run(3);
    EXPECT_LT(maxStep, 0.5f);
    EXPECT_NEAR(glm::length(Vec2(offset().x, offset().z)), cam.distance, 0.3f);
    // The near view of the camera button.
    cam.distance = 3.6f;
    cam.height = 1.2f;
    run(3);
    EXPECT_NEAR(offset().z, -3.6f, 0.1f);
    EXPECT_NEAR(offset().y, 1.2f, 0.1f);
    // A teleport is followed at once.
    car->setPosition({50, 0, 50});
    run(2.0 / 60);
    EXPECT_NEAR(glm::distance(Vec2(camObj.position().x, camObj.position().z), Vec2(pos().x, pos().z)), 3.6f, 0.3f);
}


// The wheels' looks: the front ones turned as far as the steering, the wheels spinning
// while the car rolls, and a wheel moved by anything else put back at the next frame.
TEST_F(Driving, WheelLooksFollowTheSteeringAndTheRoll) {
    OnScreenControls::setSteer(1);
    OnScreenControls::setPedals(1, 0);
    run(1);
    SceneObject& front = *vc->wheels[0];
    const Vec3 axle = front.localRotation() * Vec3(1, 0, 0);
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(axle.z, axle.x))), std::abs(vc->steerAngle()), 0.5f);
    const Quat rear = vc->wheels[2]->localRotation();
    run(0.1);
    EXPECT_LT(std::abs(glm::dot(rear, vc->wheels[2]->localRotation())), 1.0f - 1e-4f) << "the rear wheel spins";
    const Vec3 at = front.localPosition();
    const Quat turned = front.localRotation();
    front.setLocalPosition(at + Vec3(0, 5, 0));
    front.setLocalRotation(Quat(1, 0, 0, 0));
    rt.frame(0.001);  // too short for a physics step: the wheel's own values are as they were
    EXPECT_EQ(front.localPosition(), at);
    EXPECT_EQ(front.localRotation(), turned);
    OnScreenControls::setSteer(0);
    OnScreenControls::setPedals(0, 0);
}

}  // namespace
}  // namespace ts::test
