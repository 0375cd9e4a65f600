// The on-screen controls under the fingers: wheel, pedals, steering buttons, joystick
// and the gear lever.
#include <algorithm>
#include <cmath>

#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts {

namespace {

float degreesAround(Vec2 centre, Vec2 at) { return glm::degrees(std::atan2(at.y - centre.y, at.x - centre.x)); }

// a - b folded into (-180, 180].
float angleBetween(float a, float b) {
    // fmod leaves a value between -360 and 360, so one correction is enough. From 179 to -179 the
    // difference is -358, which becomes 2: a small step across the seam of atan2.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Where the front wheels point, as an angle of the on-screen wheel.
float shownWheelAngle() {
    VehicleController* car = VehicleController::live();
    // Without a car, or with no steering lock to divide by, the input itself is the best angle to
    // show.
    if (!car || car->tuning.maxSteerDegrees <= 0) return OnScreenControls::input().wheelAngle;
    float k = std::clamp(car->steerAngle() / car->tuning.maxSteerDegrees, -1.0f, 1.0f);
    return k * OnScreenControls::kWheelTurn;
}

}  // namespace

// ---- wheel ----

void WheelControl::fingerDown(int finger, Vec2 at, const CanvasRect& rect) {
    // The first finger owns the wheel until it lifts; others are ignored.
    if (finger_ != -1) return;
    finger_ = finger;
    centre_ = rect.centre();
    // Near the hub a tiny movement swings the angle widely, so that zone does not steer. On a 200
    // by 300 rectangle it reaches 24 units from the centre.
    minRadius_ = 0.12f * std::min(rect.w, rect.h);
    // Taken where it is shown, so a wheel still springing back does not jump.
    OnScreenControls::input().wheelAngle = shownWheelAngle();
    tracking_ = glm::distance(at, centre_) >= minRadius_;
    lastAngle_ = degreesAround(centre_, at);
}

void WheelControl::fingerMove(int finger, Vec2 at) {
    if (finger != finger_) return;
    if (glm::distance(at, centre_) < minRadius_) {
        tracking_ = false;
        return;
    }
    float a = degreesAround(centre_, at);
    if (tracking_) {
        // Canvas angles run anticlockwise; the wheel turns right clockwise.
        float& wheel = OnScreenControls::input().wheelAngle;
        // A finger going from 90 to 80 degrees gives a difference of -10 and turns the wheel 10 to
        // the right. Movement beyond the stop is dropped, so turning back takes effect at once.
        wheel = std::clamp(wheel - angleBetween(a, lastAngle_), -OnScreenControls::kWheelTurn,
                           OnScreenControls::kWheelTurn);
    }
    // After a pass through the hub the first move outside only sets this angle. Without that, the
    // wheel would jump by the angle between entry and exit.
    lastAngle_ = a;
    tracking_ = true;
}

void WheelControl::fingerUp(int finger) {
    if (finger != finger_) return;
    finger_ = -1;
    OnScreenControls::input().wheelAngle = 0;  // springs back with the front wheels
}

void WheelControl::update() {
    Image* img = picture ? picture : sibling<Image>();
    // While held, the picture follows the finger directly; once released, it follows the front
    // wheels as they ease back.
    if (img) img->rotation = finger_ != -1 ? OnScreenControls::input().wheelAngle : shownWheelAngle();
}

// ---- pedals and buttons ----

void PedalControl::fingerDown(int, Vec2, const CanvasRect&) {
    (pedal == Pedal::Gas ? OnScreenControls::input().gas : OnScreenControls::input().brake) = 1;
}

void PedalControl::fingerUp(int) {
    // A finger lifted while the pedal still counts as held leaves the input on.
    if (!held()) (pedal == Pedal::Gas ? OnScreenControls::input().gas : OnScreenControls::input().brake) = 0;
}

bool PedalControl::showsPressed() const {
    const auto& in = OnScreenControls::input();
    // Also lights up when something other than a finger sets the input, such as a replayed run.
    return held() || (pedal == Pedal::Gas ? in.gas : in.brake) > 0;
}

void SteerButtonControl::fingerDown(int, Vec2, const CanvasRect&) {
    auto& in = OnScreenControls::input();
    in.buttonSteer = 0;  // a finger, not a wanted position
    (direction < 0 ? in.left : in.right) = true;
}

void SteerButtonControl::fingerUp(int) {
    if (!held()) (direction < 0 ? OnScreenControls::input().left : OnScreenControls::input().right) = false;
}

bool SteerButtonControl::showsPressed() const {
    const auto& in = OnScreenControls::input();
    return held() || (direction < 0 ? in.left : in.right);
}

// ---- joystick ----

void JoystickControl::fingerDown(int finger, Vec2 at, const CanvasRect& rect) {
    if (finger_ != -1) return;
    finger_ = finger;
    centre_ = rect.centre();
    // At least 1, so apply() can divide by it even for an empty rectangle.
    radius_ = std::max(1.0f, 0.35f * std::min(rect.w, rect.h));
    apply(at);
}

void JoystickControl::fingerMove(int finger, Vec2 at) {
    if (finger == finger_) apply(at);
}

void JoystickControl::fingerUp(int finger) {
    if (finger != finger_) return;
    finger_ = -1;
    knob_ = Vec2(0.0f);
    auto& in = OnScreenControls::input();
    in.joystickX = 0;
    in.gas = in.brake = 0;
}

void JoystickControl::apply(Vec2 at) {
    Vec2 v = (at - centre_) / radius_;
    // Outside the circle the offset is pulled back to the rim: (3, 4) becomes (0.6, 0.8).
    if (float len = glm::length(v); len > 1) v /= len;
    knob_ = v;
    constexpr float kDead = 0.15f;
    // Each axis starts from zero at the edge of the dead zone instead of jumping: 0.15 gives 0,
    // 0.575 gives 0.5 and 1 gives 1. The knob keeps the offset from before this, so it stays under
    // the finger.
    auto past = [](float x) { return std::abs(x) <= kDead ? 0.0f : (x - std::copysign(kDead, x)) / (1 - kDead); };
    auto& in = OnScreenControls::input();
    in.joystickX = OnScreenControls::steerResponse(past(v.x));
    float y = past(v.y);
    // Up is gas and down is brake, so the stick never gives both at once.
    in.gas = std::max(0.0f, y);
    in.brake = std::max(0.0f, -y);
}

void JoystickControl::update() {
    if (SceneObject* knob = object().findChild("Knob"))
        if (auto* r = knob->get<UiRect>()) r->anchoredPosition = knob_ * radius_;
}

// ---- lever ----

void LeverControl::press() {
    if (Button* b = lever ? lever : sibling<Button>()) b->press();
}

void LeverControl::fingerDown(int finger, Vec2 at, const CanvasRect& rect) {
    if (finger_ != -1) return;
    finger_ = finger;
    rect_ = rect;
    start_ = last_ = at;
    slid_ = false;
}

void LeverControl::fingerMove(int finger, Vec2 at) {
    if (finger != finger_) return;
    last_ = at;
    // Without a position bar the lever counts as being at the bottom.
    const bool top = position && position->value() >= 0.5f;
    const float mid = rect_.y + rect_.h * 0.5f, travel = 0.15f * rect_.h;
    // Slid past the middle towards the other end: the lever goes over, once per crossing.
    bool over = top ? (at.y < mid - 0.1f * rect_.h && start_.y - at.y > travel)
                    : (at.y > mid + 0.1f * rect_.h && at.y - start_.y > travel);
    if (over) {
        press();
        slid_ = true;
        // Travel is measured afresh from here, so the next move of the same slide does not press
        // again while the bar still reads its old end.
        start_ = at;
    }
}

void LeverControl::fingerUp(int finger) {
    if (finger != finger_) return;
    finger_ = -1;
    // Only a finger that ends within a quarter of the height from its start is a tap. After a
    // slide, slid_ keeps the lift from pressing a second time.
    if (!slid_ && glm::distance(last_, start_) < 0.25f * rect_.h) press();  // a tap
}

}  // namespace ts
