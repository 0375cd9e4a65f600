/*
 * Turns the pedal and steering values a driver asks for into queued finger events on the matching
 * widgets. The setters only store a wish. The per-frame step then weighs it against the fingers
 * already down and the present steering, and queues what closes the gap. It has to run after the
 * driver's update, or the fingers follow the wish of the frame before. Gear taps and letting go
 * queue their events at once.
 */
#include "app/FingerDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/Vehicle.h"

namespace ts {

namespace {

// Finger positions on a 0.01 grid, so a recording of them replays exactly.
Vec2 onGrid(Vec2 p) { return {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100}; }

SceneObject* activeWidget(const char* name) {
    for (SceneObject* o : allObjects())
        if (!o->destroyed() && o->name() == name && o->activeInHierarchy() && o->get<UiRect>()) return o;
    return nullptr;
}

}  // namespace

void FingerHands::pedals(float gas, float brake) {
    gas_.want = gas;
    brake_.want = brake;
}

void FingerHands::steer(float x) { steer_ = x; }

// A finger with something still pending counts as down, so hold does not queue a second press for
// it.
bool FingerHands::down(int id) const { return fingers_->fingers.isDown(id) || fingers_->pending(id); }

void FingerHands::hold(int id, const char* widget, bool on) {
    if (on == down(id)) return;
    if (!on) {
        fingers_->queue(ScriptFingers::Kind::Up, id, Vec2(0.0f));
        return;
    }
    if (SceneObject* o = activeWidget(widget)) {
        ui::Rect r = ui::rectOf(*o, fingers_->canvas());
        fingers_->queue(ScriptFingers::Kind::Down, id, onGrid(r.centre()));
    }
}

bool FingerHands::pressGearLever() {
    SceneObject* o = activeWidget("gearbtn");
    if (!o || down(kLever)) return false;
    ui::Rect r = ui::rectOf(*o, fingers_->canvas());
    fingers_->queue(ScriptFingers::Kind::Down, kLever, onGrid(r.centre()));  // a tap
    fingers_->queue(ScriptFingers::Kind::Up, kLever, Vec2(0.0f));
    return true;
}

void FingerHands::letGo() {
    gas_.want = brake_.want = steer_ = 0;
    for (int id : {kGas, kBrake, kWheel, kLever, kLeft, kRight})
        if (fingers_->fingers.isDown(id)) fingers_->queue(ScriptFingers::Kind::Up, id, Vec2(0.0f));
}

void FingerHands::act() {
    // A pedal is all or nothing under a finger: pressed in the share of frames asked for.
    for (Pedal* p : {&gas_, &brake_}) {
        // The share builds up each frame and a press pays off a whole one. With want at 0.25, due
        // goes 0.25, 0.5 (press, down to -0.5), -0.25, 0, 0.25, 0.5, so one frame in four is
        // pressed.
        p->due += p->want;
        bool press = p->due >= 0.5f;
        if (press) p->due -= 1;
        hold(p->finger, p->widget, press);
    }
    if (OnScreenControls::scheme == ControlScheme::TouchButtons) buttons();
    else wheel();
}

void FingerHands::wheel() {
    SceneObject* o = activeWidget("SteeringWheel");
    if (!o) return;
    ui::Rect r = ui::rectOf(*o, fingers_->canvas());
    const Vec2 c = r.centre();
    const float radius = 0.4f * std::min(r.w, r.h);
    auto at = [&](float degrees) {
        float a = glm::radians(degrees);
        return onGrid(c + radius * Vec2(std::cos(a), std::sin(a)));
    };
    if (!down(kWheel)) {
        // Rests on the top of the rim from the start and stays there.
        fingerAngle_ = 90;
        fingers_->queue(ScriptFingers::Kind::Down, kWheel, at(fingerAngle_));
        return;
    }
    if (fingers_->pending(kWheel)) return;
    float turn = steer_ * OnScreenControls::kWheelTurn - OnScreenControls::input().wheelAngle;
    if (std::abs(turn) < 0.5f) return;
    // Clockwise is a falling angle; steps under a quarter turn, so none reads backwards.
    int steps = int(std::ceil(std::abs(turn) / 60.0f));
    // With 150 degrees to go this queues three moves of 50 degrees each.
    for (int i = 0; i < steps; ++i) {
        fingerAngle_ -= turn / float(steps);
        fingers_->queue(ScriptFingers::Kind::Move, kWheel, at(fingerAngle_));
    }
}

void FingerHands::buttons() {
    VehicleController* car = VehicleController::live();
    float now = car && car->tuning.maxSteerDegrees > 0 ? car->steerAngle() / car->tuning.maxSteerDegrees : 0;
    // The 0.02 on either side of the present steering is a dead band; inside it both buttons are
    // lifted instead of alternating from frame to frame.
    hold(kRight, "SteerRight", steer_ > now + 0.02f);
    hold(kLeft, "SteerLeft", steer_ < now - 0.02f);
}

}  // namespace ts
