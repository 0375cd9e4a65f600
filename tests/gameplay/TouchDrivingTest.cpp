// The driving scene's on-screen controls under fingers: each control by touch, several
// at once, and what their pictures show.
#include <cmath>

#include "GameFixture.h"
#include "content/Scenes.h"
#include "engine/render/UiLayout.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"

using namespace ts;

namespace {

struct TouchDriving : GameFixture {
    ui::Interaction ia;
    ui::Fingers fingers{ia};

    TouchDriving() {
        rt.registerScene(content::kDrivingScene, "Gameplay", content::buildDrivingScene);
        ia.setCanvas(ui::Canvas::forScreen(1280, 720));
        Input::setMultiTouch(true);
    }
    void startLevel(int L) {
        LevelSelection::Level_No = L;
        rt.loadSceneNow(content::kDrivingScene);
        step(int(2.2 / kDt));  // the loading cover lifts after 2 s
    }
    // Frames with the fingers' input step before each, as the engine's input gives it.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            fingers.newFrame(rt.frameCount() + 1);
            rt.frame(kDt);
        }
    }
    ui::Rect rectOf(const char* name) { return ui::rectOf(obj(name), ia.canvas()); }
    Vec2 centre(const char* name) { return rectOf(name).centre(); }
    // A point on the wheel's rim, `degrees` anticlockwise from the right.
    Vec2 onWheel(float degrees) {
        ui::Rect r = rectOf("SteeringWheel");
        float a = glm::radians(degrees);
        return r.centre() + 0.4f * r.w * Vec2(std::cos(a), std::sin(a));
    }
    // Drags finger `id` around the wheel from `from` to `to` degrees in small steps.
    void turnWheel(int id, float from, float to) {
        int n = int(std::ceil(std::abs(to - from) / 30.0f));
        for (int i = 1; i <= n; ++i) fingers.move(id, onWheel(from + (to - from) * float(i) / float(n)));
    }
    OnScreenControls::State& in() { return OnScreenControls::input(); }
    VehicleController& car() { return *VehicleController::live(); }
    float wheelPicture() { return obj("SteeringWheel").get<Image>()->rotation; }
    bool shownPressed(const char* name) { return obj(name).get<TouchControl>()->showsPressed(); }
};

}  // namespace

TEST_F(TouchDriving, OneThumbSteersWhileTheOtherHoldsTheGas) {
    startLevel(1);
    const Vec3 start = car().object().position();
    fingers.down(1, centre("Accelerator"));
    fingers.down(2, onWheel(90));
    EXPECT_EQ(in().gas, 1.0f);
    EXPECT_TRUE(shownPressed("Accelerator"));
    turnWheel(2, 90, 0);  // a quarter turn clockwise: right
    EXPECT_NEAR(in().wheelAngle, 90.0f, 0.01f);
    step();
    EXPECT_NEAR(wheelPicture(), 90.0f, 0.01f);  // the picture follows the finger
    step(int(1.0 / kDt));
    EXPECT_GT(car().currentSpeed, 5.0f);
    EXPECT_GT(car().steerAngle(), 0.0f);
    EXPECT_FALSE(Pointer::down());  // fingers on controls are not the interface's pointer

    fingers.up(2, onWheel(0));
    EXPECT_EQ(in().wheelAngle, 0.0f);
    step();
    EXPECT_GT(wheelPicture(), 10.0f);  // springing back with the front wheels, not snapped
    step(int(0.6 / kDt));
    EXPECT_NEAR(wheelPicture(), 0.0f, 1.0f);
    EXPECT_EQ(in().gas, 1.0f);  // the other thumb still holds the gas
    fingers.up(1, centre("Accelerator"));
    EXPECT_EQ(in().gas, 0.0f);
    EXPECT_FALSE(shownPressed("Accelerator"));
    EXPECT_GT(glm::distance(car().object().position(), start), 3.0f);
}

TEST_F(TouchDriving, WheelTurnsMoreThanOnceUpToFullLock) {
    startLevel(1);
    struct Case { float from, to, angle; } cases[] = {
        {90, 0, 90},        // quarter turn right
        {90, 180, -90},     // quarter turn left
        {90, -180, 270},    // three quarters right
        {90, -450, 450},    // a turn and a half: full lock
        {90, -720, 450},    // held at full lock
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        fingers.down(3, onWheel(c.from));
        turnWheel(3, c.from, c.to);
        EXPECT_NEAR(in().wheelAngle, c.angle, 0.01f);
        fingers.up(3, onWheel(c.to));
        step(int(0.8 / kDt));  // let the wheels come back to the middle
    }
    // Right at the centre the angle means nothing: the wheel stays.
    const Vec2 mid = centre("SteeringWheel");
    fingers.down(3, mid + Vec2(2, 0));
    fingers.move(3, mid + Vec2(-2, 1));
    EXPECT_NEAR(in().wheelAngle, 0.0f, 1.0f);
    fingers.up(3, mid);
}

TEST_F(TouchDriving, KeyboardSteeringTurnsTheWheelPictureToo) {
    startLevel(1);
    OnScreenControls::setSteer(1);  // what the arrow keys do
    step(int(0.6 / kDt));
    EXPECT_NEAR(wheelPicture(), OnScreenControls::kWheelTurn, 1.0f);
    OnScreenControls::setSteer(0);
    step(int(0.6 / kDt));
    EXPECT_NEAR(wheelPicture(), 0.0f, 1.0f);
}

TEST_F(TouchDriving, PedalsAndHandbrakeActWhileHeld) {
    startLevel(1);
    fingers.down(1, centre("Brake"));
    fingers.down(2, centre("Handbrake"));
    EXPECT_EQ(in().brake, 1.0f);
    EXPECT_TRUE(OnScreenControls::handbrakeInput());
    EXPECT_TRUE(shownPressed("Brake"));
    EXPECT_TRUE(shownPressed("Handbrake"));
    // Two fingers on one pedal: it is up only when both have lifted.
    fingers.down(3, centre("Brake") + Vec2(20, 20));
    fingers.up(1, centre("Brake"));
    EXPECT_EQ(in().brake, 1.0f);
    fingers.up(3, centre("Brake"));
    EXPECT_EQ(in().brake, 0.0f);
    fingers.up(2, centre("Handbrake"));
    EXPECT_FALSE(OnScreenControls::handbrakeInput());
    EXPECT_FALSE(shownPressed("Handbrake"));
    // The gear lever's pulse shows on the handbrake as well.
    ASSERT_TRUE(press("gearbtn"));
    EXPECT_TRUE(shownPressed("Handbrake"));
}

TEST_F(TouchDriving, GearLeverFlipsByTapAndBySlide) {
    startLevel(1);
    auto* bar = obj("gearbar").get<ScrollBar>();
    const ui::Rect lever = rectOf("gearbtn");
    const Vec2 low{lever.centre().x, lever.y + lever.h * 0.2f}, high{lever.centre().x, lever.y + lever.h * 0.8f};
    fingers.down(1, low);  // a tap
    fingers.up(1, low);
    EXPECT_EQ(bar->value(), 1.0f);
    EXPECT_EQ(car().reverse(), true);
    // Slid down from the top end: over once, however far the finger goes on.
    fingers.down(1, high);
    fingers.move(1, lever.centre());
    EXPECT_EQ(bar->value(), 1.0f);
    fingers.move(1, low);
    EXPECT_EQ(bar->value(), 0.0f);
    fingers.move(1, low - Vec2(0, 30));
    fingers.up(1, low - Vec2(0, 30));
    EXPECT_EQ(bar->value(), 0.0f);
    // And back up in the same slide.
    fingers.down(1, low);
    fingers.move(1, high);
    fingers.move(1, low);
    fingers.up(1, low);
    EXPECT_EQ(bar->value(), 0.0f);
    step(int(0.5 / kDt));
    EXPECT_FALSE(OnScreenControls::handbrakeInput());  // each press's pulse is over
    // The position bar is the knob's slot: a finger on it works the lever, never the bar
    // itself (the lever's press keeps the car, the picture and the bar together).
    const ui::Rect slot = rectOf("gearbar");
    fingers.down(2, {slot.centre().x, slot.y + 5});
    EXPECT_EQ(fingers.controlOf(2), obj("gearbtn").get<TouchControl>());
    fingers.move(2, {slot.centre().x, slot.y + slot.h - 5});
    fingers.up(2, {slot.centre().x, slot.y + slot.h - 5});
    EXPECT_EQ(bar->value(), 1.0f);
    EXPECT_EQ(picture("gearbtn"), GameManager::instance->gearimgs[0]);
}

TEST_F(TouchDriving, ButtonAndJoystickSchemes) {
    startLevel(1);
    OnScreenControls::scheme = ControlScheme::TouchButtons;
    step();
    fingers.down(1, centre("SteerLeft"));
    EXPECT_EQ(OnScreenControls::steerInput(), -1.0f);
    EXPECT_TRUE(shownPressed("SteerLeft"));
    fingers.down(2, centre("SteerRight"));
    EXPECT_EQ(OnScreenControls::steerInput(), 0.0f);  // both held: they cancel
    fingers.up(1, centre("SteerLeft"));
    EXPECT_EQ(OnScreenControls::steerInput(), 1.0f);
    fingers.up(2, centre("SteerRight"));
    EXPECT_EQ(OnScreenControls::steerInput(), 0.0f);

    OnScreenControls::scheme = ControlScheme::Joystick;
    step();
    const ui::Rect stick = rectOf("Joystick");
    const float reach = 0.35f * stick.w;
    fingers.down(1, stick.centre());
    EXPECT_EQ(in().joystickX, 0.0f);  // the middle is dead
    fingers.move(1, stick.centre() + Vec2(reach, reach) * 0.7071f);
    EXPECT_NEAR(in().joystickX, (0.7071f - 0.15f) / 0.85f, 0.01f);
    EXPECT_NEAR(in().gas, in().joystickX, 0.01f);
    fingers.move(1, stick.centre() + Vec2(-3 * reach, 0));  // beyond the ring: full lock
    EXPECT_EQ(OnScreenControls::steerInput(), -1.0f);
    EXPECT_EQ(in().gas, 0.0f);
    step();
    EXPECT_NEAR(rectOf("Knob").centre().x, stick.centre().x - reach, 0.5f);
    fingers.up(1, stick.centre());
    step();
    EXPECT_EQ(in().joystickX, 0.0f);
    EXPECT_NEAR(rectOf("Knob").centre().x, stick.centre().x, 0.01f);
    OnScreenControls::scheme = ControlScheme::SteeringWheel;
}

TEST_F(TouchDriving, HiddenControlsLetGoAndTheNextFingerPressesButtons) {
    startLevel(1);
    fingers.down(1, centre("Accelerator"));
    fingers.down(2, onWheel(90));
    turnWheel(2, 90, 45);
    // A third finger taps pause while two hold controls.
    fingers.down(3, centre("OnClickPause"));
    fingers.up(3, centre("OnClickPause"));
    EXPECT_TRUE(active("PausePanel"));
    step();
    EXPECT_EQ(in().gas, 0.0f);
    EXPECT_EQ(in().wheelAngle, 0.0f);
    EXPECT_FALSE(obj("Accelerator").get<TouchControl>()->held());
    // Fingers still on the glass go nowhere now, and lift without a press.
    fingers.move(1, centre("Accelerator") + Vec2(5, 5));
    fingers.up(1, centre("Accelerator"));
    fingers.up(2, onWheel(45));
    press("OnClickResume");
    step();
    EXPECT_EQ(in().gas, 0.0f);
}
