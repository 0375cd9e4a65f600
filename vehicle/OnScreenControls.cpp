#include <algorithm>
#include <cmath>

#include "platform/Motion.h"
#include "platform/Vehicle.h"

namespace ts {

ControlScheme OnScreenControls::scheme = ControlScheme::SteeringWheel;
bool OnScreenControls::replayed = false;
int OnScreenControls::steerSensitivity = 100;
float OnScreenControls::tiltNeutral = 0;

OnScreenControls::State& OnScreenControls::input() {
    static State s;
    return s;
}

void OnScreenControls::resetInput() { input() = State{}; }

void OnScreenControls::setPedals(float gas, float brake) {
    input().gas = std::clamp(gas, 0.0f, 1.0f);
    input().brake = std::clamp(brake, 0.0f, 1.0f);
}

void OnScreenControls::setSteer(float x) {
    x = std::clamp(std::isfinite(x) ? x : 0.0f, -1.0f, 1.0f);
    State& s = input();
    switch (scheme) {
    case ControlScheme::SteeringWheel: s.wheelAngle = x * kWheelTurn; break;
    case ControlScheme::TouchButtons:
        s.buttonSteer = x;
        s.left = x < 0;
        s.right = x > 0;
        break;
    case ControlScheme::Tilt: s.tilt = x; break;
    case ControlScheme::Joystick: s.joystickX = x; break;
    }
}

void OnScreenControls::setHandbrake(bool on) { input().handbrake = on; }

float OnScreenControls::steerInput(float current) {
    State& s = input();
    switch (scheme) {
    case ControlScheme::SteeringWheel: return std::clamp(s.wheelAngle / kWheelTurn, -1.0f, 1.0f);
    case ControlScheme::TouchButtons:
        if (s.buttonSteer != 0) {
            // Hold the button towards the wanted position, let go once the wheels are there
            // (they drift back to centre while no button is held).
            s.right = s.buttonSteer > current + 0.02f;
            s.left = s.buttonSteer < current - 0.02f;
        }
        return (s.right ? 1.0f : 0.0f) - (s.left ? 1.0f : 0.0f);
    case ControlScheme::Tilt: return std::clamp(s.tilt, -1.0f, 1.0f);
    case ControlScheme::Joystick: return std::clamp(s.joystickX, -1.0f, 1.0f);
    }
    return 0;
}

float OnScreenControls::steerResponse(float x) {
    x = std::clamp(std::isfinite(x) ? x : 0.0f, -1.0f, 1.0f);
    const int percent = std::clamp(steerSensitivity, kMinSensitivity, kMaxSensitivity);
    if (percent == 100 || x == 0) return x;  // exactly as given: recorded drives stay the same
    return std::copysign(std::pow(std::fabs(x), 100.0f / float(percent)), x);
}

float OnScreenControls::rollOf(Vec3 a) {
    // Turned clockwise by r, "up" in the screen's plane turns the other way: (-sin r, cos r).
    // Leaning back shortens that part of the reading but keeps its direction.
    if (!(std::hypot(a.x, a.y) > 1e-3f)) return 0;
    return glm::degrees(std::atan2(-a.x, a.y));
}

float OnScreenControls::tiltSteer(float roll) {
    if (!std::isfinite(roll)) return 0;
    float r = roll - tiltNeutral;
    r -= 360.0f * std::round(r / 360.0f);  // the short way round
    const float past = std::fabs(r) - kTiltDeadZone;
    if (past <= 0) return 0;
    return std::copysign(std::min(1.0f, past / (kTiltFullLock - kTiltDeadZone)), r);
}

bool OnScreenControls::calibrateTilt() {
    if (!Motion::hasReading()) return false;
    const Vec3 a = Motion::reading();
    // Lying flat, the screen's plane holds too little of gravity to say which way is down.
    if (std::hypot(a.x, a.y) < 0.25f * glm::length(a)) return false;
    tiltNeutral = rollOf(a);
    input().tilt = 0;  // the reading held now is straight ahead
    return true;
}

bool OnScreenControls::handbrakeInput() {
    if (input().handbrake) return true;
    HandbrakeButton* b = HandbrakeButton::active();
    return b && (b->pressed || (b->held() && !replayed));
}

namespace {
std::vector<HandbrakeButton*>& handbrakes() {
    static std::vector<HandbrakeButton*> r;
    return r;
}
void forget(HandbrakeButton* b) {
    auto& r = handbrakes();
    r.erase(std::remove(r.begin(), r.end(), b), r.end());
}
}  // namespace

HandbrakeButton* HandbrakeButton::active() {
    for (HandbrakeButton* b : handbrakes())
        if (b->object().name() == "Handbrake") return b;
    return nullptr;
}

void HandbrakeButton::onEnable() {
    forget(this);
    handbrakes().push_back(this);
}

void HandbrakeButton::onDisable() { forget(this); }

HandbrakeButton::~HandbrakeButton() { forget(this); }

void OnScreenControls::wake() {
    // A new set of controls (a new driving scene) starts with no finger on them.
    resetInput();
    bool any = false;
    for (auto& w : schemeWidgets) any = any || !w.empty();
    if (any) return;
    auto take = [this](ControlScheme s, const char* name) {
        if (SceneObject* o = object().findChild(name)) schemeWidgets[int(s)].push_back(o);
    };
    take(ControlScheme::SteeringWheel, "SteeringWheel");
    take(ControlScheme::TouchButtons, "SteerLeft");
    take(ControlScheme::TouchButtons, "SteerRight");
    take(ControlScheme::Tilt, "Tilt");
    take(ControlScheme::Joystick, "Joystick");
}

void OnScreenControls::onEnable() { showActiveScheme(); }

void OnScreenControls::update() {
    if (shown_ != scheme) showActiveScheme();
    // Each new sensor reading turns the tilt; between readings it stays as it was. A
    // recorded run playing has its own.
    if (Motion::readings() != readingsSeen_ && !replayed) {
        readingsSeen_ = Motion::readings();
        input().tilt = steerResponse(tiltSteer(rollOf(Motion::reading())));
    }
    // The tilt scheme's picture leans with the steering it gives, as a wheel would turn.
    if (scheme == ControlScheme::Tilt)
        for (SceneObject* o : schemeWidgets[int(ControlScheme::Tilt)])
            if (Image* img = o ? o->get<Image>() : nullptr) img->rotation = std::clamp(input().tilt, -1.0f, 1.0f) * kTiltFullLock;
}

void OnScreenControls::showActiveScheme() {
    shown_ = scheme;
    for (int s = 0; s < 4; ++s)
        for (SceneObject* o : schemeWidgets[s])
            if (o) o->setActive(s == int(scheme));
}

}  // namespace ts
