#include <algorithm>
#include <cmath>

#include "platform/Vehicle.h"

namespace ts {

ControlScheme OnScreenControls::scheme = ControlScheme::SteeringWheel;
bool OnScreenControls::replayed = false;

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
}

void OnScreenControls::showActiveScheme() {
    shown_ = scheme;
    for (int s = 0; s < 4; ++s)
        for (SceneObject* o : schemeWidgets[s])
            if (o) o->setActive(s == int(scheme));
}

}  // namespace ts
