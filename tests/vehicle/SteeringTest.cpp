// Steering sensitivity and tilt steering: the curves as tables, and the motion sensor's
// readings reaching the wheels through the tilt scheme.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Motion.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"

using namespace ts;

namespace {

// A device upright in landscape turned `roll` degrees clockwise and leaned back `lean`.
Vec3 held(float roll, float lean = 0) {
    const float r = glm::radians(roll), l = glm::radians(lean);
    return 9.81f * Vec3{-std::sin(r) * std::cos(l), std::cos(r) * std::cos(l), std::sin(l)};
}

struct Settings {
    ~Settings() {
        OnScreenControls::steerSensitivity = 100;
        OnScreenControls::tiltNeutral = 0;
        OnScreenControls::scheme = ControlScheme::SteeringWheel;
        OnScreenControls::resetInput();
    }
};

}  // namespace

TEST(Steering, SensitivityBendsSmallMovementsAndKeepsFullLock) {
    Settings restore;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int percent;
        float in, out;
    } cases[] = {
        {100, 0.37f, 0.37f},  {100, -1, -1},       {100, 0, 0},
        {200, 0.25f, 0.5f},   {200, -0.25f, -0.5f}, {200, 1, 1},
        {50, 0.5f, 0.25f},    {50, -0.5f, -0.25f}, {50, 1, 1},   {50, 0, 0},
        {150, 0.125f, 0.25f},
        {400, 0.25f, 0.5f},   // beyond the range: as its end
        {10, 0.5f, 0.25f},
        {100, 3, 1},          {200, -3, -1},        {100, nan, 0},
    };
    for (const auto& c : cases) {
        OnScreenControls::steerSensitivity = c.percent;
        EXPECT_NEAR(OnScreenControls::steerResponse(c.in), c.out, 1e-5f) << c.percent << "% of " << c.in;
    }
    // Scripts, keys and the built-in driver steer as they say, whatever the setting.
    OnScreenControls::steerSensitivity = 200;
    for (auto s : {ControlScheme::SteeringWheel, ControlScheme::Tilt, ControlScheme::Joystick}) {
        OnScreenControls::scheme = s;
        OnScreenControls::setSteer(0.25f);
        EXPECT_NEAR(OnScreenControls::steerInput(), 0.25f, 1e-5f) << int(s);
    }
}

TEST(Steering, TiltHasADeadZoneAFullLockAndACalibratedStraightAhead) {
    Settings restore;
    const float span = OnScreenControls::kTiltFullLock - OnScreenControls::kTiltDeadZone;
    struct Case {
        float neutral, roll, steer;
    } cases[] = {
        {0, 0, 0},
        {0, 2.9f, 0},                      // inside the dead zone
        {0, -3, 0},
        {0, 3 + span / 2, 0.5f},           // half way past it
        {0, -(3 + span / 2), -0.5f},
        {0, 30, 1},   {0, 60, 1},   {0, -89, -1},
        {10, 10, 0},  {10, 12, 0},         // about a calibrated straight ahead
        {10, 10 + 3 + span / 2, 0.5f},
        {-20, 0, (20 - 3) / span},
        {170, -175, (15 - 3) / span},      // across the half turn, the short way round
        {0, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        OnScreenControls::tiltNeutral = c.neutral;
        EXPECT_NEAR(OnScreenControls::tiltSteer(c.roll), c.steer, 1e-5f) << "roll " << c.roll << " from " << c.neutral;
    }
    // The roll is the turn of the screen in its own plane: leaning back leaves it.
    for (float lean : {0.0f, 30.0f, 60.0f})
        for (float roll : {-40.0f, -10.0f, 0.0f, 15.0f})
            EXPECT_NEAR(OnScreenControls::rollOf(held(roll, lean)), roll, 1e-3f) << roll << " leaning " << lean;
    EXPECT_EQ(OnScreenControls::rollOf(Vec3(0.0f)), 0.0f);
}

TEST(Steering, SensorReadingsTurnTheWheelsThroughTheTiltScheme) {
    Settings restore;
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto& root = createObject("carcontrolbuttons");
    auto& picture = createObject("Tilt", &root).add<Image>();
    root.add<OnScreenControls>();
    OnScreenControls::scheme = ControlScheme::Tilt;
    EXPECT_FALSE(OnScreenControls::calibrateTilt()) << "no reading yet";
    rt.frame(1.0 / 60);
    EXPECT_EQ(OnScreenControls::steerInput(), 0.0f);

    Motion::setReading(held(30));
    rt.frame(1.0 / 60);
    EXPECT_NEAR(OnScreenControls::steerInput(), 1, 1e-4f) << "turned right: full lock";
    EXPECT_NEAR(picture.rotation, OnScreenControls::kTiltFullLock, 1e-3f) << "the picture leans with it";
    OnScreenControls::setSteer(-1);  // a script or key steering between readings is kept
    rt.frame(1.0 / 60);
    EXPECT_EQ(OnScreenControls::steerInput(), -1.0f);

    // Held at 12 degrees and calibrated, that is straight ahead; 12 more steers right.
    Motion::setReading(held(12, 40));
    ASSERT_TRUE(OnScreenControls::calibrateTilt());
    EXPECT_NEAR(OnScreenControls::tiltNeutral, 12, 1e-3f);
    rt.frame(1.0 / 60);
    EXPECT_EQ(OnScreenControls::steerInput(), 0.0f);
    Motion::setReading(held(24, 40));
    rt.frame(1.0 / 60);
    EXPECT_NEAR(OnScreenControls::steerInput(), (12 - 3) / (30.0f - 3), 1e-4f);

    // The sensitivity bends what the sensor gives before the car (or a recording) takes it.
    OnScreenControls::steerSensitivity = 200;
    Motion::setReading(held(12 + 3 + 0.25f * 27, 40));
    rt.frame(1.0 / 60);
    EXPECT_NEAR(OnScreenControls::input().tilt, 0.5f, 1e-4f);
    OnScreenControls::steerSensitivity = 100;

    // Flat on a table there is no telling which way is up: the straight-ahead stays.
    Motion::setReading({0.3f, 0.2f, 9.8f});
    EXPECT_FALSE(OnScreenControls::calibrateTilt());
    EXPECT_NEAR(OnScreenControls::tiltNeutral, 12, 1e-3f);
    // A reading that is not a number is no reading.
    const uint64_t n = Motion::readings();
    Motion::setReading({std::nanf(""), 0, 0});
    EXPECT_EQ(Motion::readings(), n);
}
