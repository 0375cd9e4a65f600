#pragma once
// The vehicle package: a drivable car, its chase camera and its on-screen controls.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"
#include "platform/VehicleTuning.h"
#include "platform/Widgets.h"

namespace ts {

class Light;

enum class ControlScheme { SteeringWheel = 0, TouchButtons = 1, Tilt = 2, Joystick = 3 };

// The car: engine, brakes, steering and gears on a raycast vehicle. The gear comes from
// the scroll bar named "gearbar" (0 drive, 1 reverse; drive when there is none).
class VehicleController : public Component {
public:
    VehicleController();
    ~VehicleController() override;

    float maxSpeed = 50;      // km/h, forward and reverse
    float currentSpeed = 0;   // km/h, signed along the car's forward axis; writable
    VehicleTuning tuning;
    // Visual wheel objects (front left, front right, rear left, rear right; left is -X) and lights.
    SceneObject* wheels[4] = {};
    std::vector<Light*> brakeLights, reverseLights;
    float lightIntensity = 1;
    // The lit lamps the car shows while braking, in reverse and with its headlights on.
    std::vector<MeshRenderer*> brakeLamps, reverseLamps, headLamps;
    bool headlights = false;

    Rigidbody* body() const;
    bool reverse() const;     // the gear lever reads reverse
    float steerAngle() const; // degrees, current front wheel angle (+ towards the car's right)
    bool braking() const { return braking_; }
    bool grounded() const;    // at least three wheels touch the ground

    // The live car: the one enabled controller in the loaded scenes (the first one when
    // several are), or nullptr.
    static VehicleController* live();

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;

    struct Impl;
    Impl* impl() const { return impl_.get(); }

private:
    void attach();
    void detach();
    ScrollBar* gearbar() const;
    std::unique_ptr<Impl> impl_;
    bool braking_ = false;
    mutable ScrollBar* gearbar_ = nullptr;
    mutable double nextLookup_ = 0;
    friend struct Impl;
};

// Follows the live car from behind, smoothly, never through a wall. With `orbit` on, a one-finger drag (or
// the script's orbit input) turns the view around the car; it eases back behind it.
class ChaseCamera : public Component {
public:
    float distance = 4.9f;
    float height = 2.55f;
    bool orbit = false;
    float smoothing = 6;       // 1/s, how fast the camera closes on its target pose
    float lookHeight = 1.0f;   // above the car's origin
    float orbitYaw = 0;        // degrees around the car, added while orbit is on
    // Nothing static comes between the camera and the car: a sphere of this radius swept
    // from the look point to where the camera would be stops at the first wall, and the
    // camera stays in front of it (pulled in at once, easing back out once the way is clear).
    float clearance = 0.35f;
    // Places the camera at once (scene start, teleports).
    void snap();
    void lateUpdate() override;
    void start() override;
private:
    void place(Vec3 free, Vec3 look, float ease);
    bool placed_ = false;
    Vec3 lastCar_{0.0f};
    Vec3 free_{0.0f};   // where it would be with nothing in the way (smoothed)
    float reach_ = -1;  // its distance from the look point now; -1 before the first frame
    Physics::StaticSweeper sweeper_;
};

// The on-screen driving controls; the scheme is one setting for the whole package.
// The driver's inputs live here too, package-wide, because there is one live car:
// pedals and handbrake are the same for every scheme, steering reaches the widget of
// the active scheme (wheel angle, left/right buttons, tilt, joystick).
class OnScreenControls : public Component {
public:
    static ControlScheme scheme;
    // The inputs come from a recorded run: live fingers on the handbrake count for nothing.
    static bool replayed;

    // Widgets of each scheme, indexed by ControlScheme; those of the active scheme are
    // shown, the others hidden. Left empty, they are found among the children by name:
    // "SteeringWheel"; "SteerLeft" and "SteerRight"; "Tilt"; "Joystick".
    std::vector<SceneObject*> schemeWidgets[4];

    static constexpr float kWheelTurn = 450;  // degrees of the on-screen wheel at full lock

    // Inputs as a player's fingers leave them; they stay until changed.
    struct State {
        float gas = 0, brake = 0;  // pedals, 0..1
        float wheelAngle = 0;      // degrees, -kWheelTurn..kWheelTurn
        bool left = false, right = false;
        float tilt = 0;            // -1..1, device roll
        float joystickX = 0;       // -1..1
        bool handbrake = false;    // held by a script or keyboard
        float buttonSteer = 0;     // wheel position wanted through the buttons by setSteer
    };
    static State& input();
    static void resetInput();

    // Feeds for scripts, the keyboard and the built-in driver.
    static void setPedals(float gas, float brake);
    // x in -1..1 (+ right) given to the active scheme's widget. The touch buttons are on
    // or off: for a fraction the button is held until the wheels reach it.
    static void setSteer(float x);
    static void setHandbrake(bool on);

    // What the car reads each physics step.
    // -1..1 from the active scheme; `current` is where the front wheels are now (-1..1),
    // which a finger on the touch buttons watches.
    static float steerInput(float current = 0);

    // How strongly the analogue ways of steering a player has no wheel in hand for (tilt,
    // the on-screen joystick, a gamepad's stick) answer small movements, in percent
    // (kMinSensitivity..kMaxSensitivity): at 100 the wheels follow in proportion; above, a
    // small movement steers more, below, less; full movement is full lock at every setting.
    // It is applied where those inputs are written, so the inputs above are what the car
    // takes (and what a recorded run keeps). The on-screen wheel turns the car's wheels as
    // it is turned, and keys, buttons, scripts and the built-in driver steer as they say.
    static constexpr int kMinSensitivity = 50, kMaxSensitivity = 200;
    static int steerSensitivity;
    static float steerResponse(float x);  // -1..1 through the curve: sign(x) |x|^(100/sensitivity)

    // Tilt steering: the device held in landscape and turned like a steering wheel. Its
    // roll comes from the motion sensor (platform/Motion.h) as each reading arrives.
    static constexpr float kTiltDeadZone = 3;   // degrees either side of straight ahead that steer nothing
    static constexpr float kTiltFullLock = 30;  // degrees from straight ahead for full lock
    static float tiltNeutral;                   // the roll that steers straight ahead, degrees
    // The roll of a reading in degrees (-180..180), + turned clockwise as the player sees
    // the screen (steering right): the turn in the screen's own plane, so how far the device
    // leans back does not change it. 0 for a reading square to the screen.
    static float rollOf(Vec3 reading);
    static float tiltSteer(float rollDegrees);  // -1..1 from the neutral roll, dead zone taken out
    // The device's roll now steers straight ahead from now on. False, changing nothing,
    // when there is no reading or the device lies flat. (The game keeps it in its saved
    // state and sets `tiltNeutral` again as its scenes start.)
    static bool calibrateTilt();
    static bool handbrakeInput();  // script hold or the "Handbrake" button

    void wake() override;
    void onEnable() override;
    void update() override;
    void showActiveScheme();
private:
    ControlScheme shown_ = ControlScheme(-1);
    uint64_t readingsSeen_ = 0;
};

// The handbrake button of the on-screen controls (on the object named "Handbrake"):
// held by a finger, or pressed by the game (the gear lever's pulse).
class HandbrakeButton : public TouchControl {
public:
    bool pressed = false;
    bool showsPressed() const override { return held() || pressed; }
    // The enabled button on an active object named "Handbrake", or nullptr.
    static HandbrakeButton* active();
    void onEnable() override;
    void onDisable() override;
    ~HandbrakeButton() override;
};

// ---- the controls' fingers ----
// Each control writes the driver's inputs (OnScreenControls::input()) as fingers press,
// move and lift, the same inputs scripts, keys and the built-in driver feed.

// The steering wheel: turned by dragging around its centre, up to kWheelTurn degrees
// either way (more than one turn, like a car's). Its picture follows the finger, and
// otherwise shows where the front wheels point, so it springs back with them on release
// and turns with keyboard or scripted steering too.
class WheelControl : public TouchControl {
public:
    Image* picture = nullptr;  // unset: the image on the same object
    void update() override;
protected:
    void fingerDown(int finger, Vec2 at, const CanvasRect& rect) override;
    void fingerMove(int finger, Vec2 at) override;
    void fingerUp(int finger) override;
private:
    int finger_ = -1;           // the finger that turns it; others resting on it do nothing
    Vec2 centre_{0.0f};
    float minRadius_ = 0;       // closer to the centre the angle is too jumpy to follow
    float lastAngle_ = 0;       // the finger's angle around the centre, degrees, last seen
    bool tracking_ = false;
};

// A pedal: gas or brake at full while held. Drawn pressed while its pedal is down, by
// finger, key or script.
class PedalControl : public TouchControl {
public:
    enum class Pedal { Gas, Brake } pedal = Pedal::Gas;
    bool showsPressed() const override;
protected:
    void fingerDown(int finger, Vec2 at, const CanvasRect& rect) override;
    void fingerUp(int finger) override;
};

// A steering button of the touch-button scheme: steers its way while held.
class SteerButtonControl : public TouchControl {
public:
    int direction = 1;  // -1 left, +1 right
    bool showsPressed() const override;
protected:
    void fingerDown(int finger, Vec2 at, const CanvasRect& rect) override;
    void fingerUp(int finger) override;
};

// The joystick: sideways steers, up gives gas and down brakes, in proportion; a dead
// zone in the middle. Its knob (the child named "Knob") follows the finger inside the
// ring and goes back to the centre on release.
class JoystickControl : public TouchControl {
public:
    void update() override;
protected:
    void fingerDown(int finger, Vec2 at, const CanvasRect& rect) override;
    void fingerMove(int finger, Vec2 at) override;
    void fingerUp(int finger) override;
private:
    void apply(Vec2 at);
    int finger_ = -1;
    Vec2 centre_{0.0f};
    float radius_ = 1;
    Vec2 knob_{0.0f};  // -1..1 in the ring
};

// A two-position lever (the gear lever): a tap, or a slide of the finger towards the
// other end, presses `lever` once, which flips the position that `position` shows
// (>= 0.5: the top end).
class LeverControl : public TouchControl {
public:
    Button* lever = nullptr;      // unset: the button on the same object
    ScrollBar* position = nullptr;
protected:
    void fingerDown(int finger, Vec2 at, const CanvasRect& rect) override;
    void fingerMove(int finger, Vec2 at) override;
    void fingerUp(int finger) override;
private:
    void press();
    int finger_ = -1;
    CanvasRect rect_;
    Vec2 start_{0.0f}, last_{0.0f};
    bool slid_ = false;   // this finger already moved the lever
};

}  // namespace ts
