/*
 * Keeps the state of each pad and turns it into presses, navigation moves and driving values.
 * button() and axis() record a change, then updateDirs() merges the d-pads and left sticks of all
 * pads into four held directions and sends a move when one begins. tick() repeats the moves of
 * directions still held, and drive() works out the merged controls from the stored axes when
 * asked. Callbacks run inside these calls.
 */
#include "engine/media/Gamepads.h"

#include <SDL2/SDL_gamecontroller.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace ts::media {

// The header writes these counts as plain numbers and sizes its arrays by them, while SDL's
// constants index them; a mismatch has to stop the build.
static_assert(Gamepads::kButtons == SDL_CONTROLLER_BUTTON_MAX);
static_assert(Gamepads::kAxes == SDL_CONTROLLER_AXIS_MAX);

bool padAxisIsTrigger(int axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

float withoutDeadZone(float v, float dz) {
    const float a = std::fabs(v);
    if (!(a > dz)) return 0;  // NaN too
    // Rescaled so there is no jump at the edge: with a zone of 0.15, a reading of 0.575 gives
    // 0.425 / 0.85 = 0.5.
    return std::copysign(std::min(1.0f, (a - dz) / (1 - dz)), v);
}

void Gamepads::button(int pad, int b, bool down) {
    if (b < 0 || b >= kButtons) return;
    bool& was = pads_[pad].buttons[size_t(b)];
    // A repeated report of the same state does nothing, so onPress runs once per press.
    if (was == down) return;
    was = down;
    updateDirs();
    if (!down) return;
    if (onPress) onPress(b);
    if (b == SDL_CONTROLLER_BUTTON_A) nav(Input::NavAction::Press);
    else if (b == SDL_CONTROLLER_BUTTON_B) nav(Input::NavAction::Back);
}

void Gamepads::axis(int pad, int a, float v) {
    if (a < 0 || a >= kAxes) return;
    if (!std::isfinite(v)) v = 0;
    Pad& p = pads_[pad];
    p.axes[size_t(a)] = std::clamp(v, padAxisIsTrigger(a) ? 0.0f : -1.0f, 1.0f);
    if (a != SDL_CONTROLLER_AXIS_LEFTX && a != SDL_CONTROLLER_AXIS_LEFTY) return;
    // Hysteresis, so a stick resting near the threshold does not chatter.
    auto edge = [](bool& on, float toward) {
        // Between the two thresholds the flag keeps its value: 0.65 turns it on, 0.5 leaves it on,
        // 0.3 turns it off.
        if (toward > kNavOn) on = true;
        else if (toward < kNavOff) on = false;
    };
    const float x = p.axes[SDL_CONTROLLER_AXIS_LEFTX], y = p.axes[SDL_CONTROLLER_AXIS_LEFTY];
    edge(p.stick[Left], -x);
    edge(p.stick[Right], x);
    edge(p.stick[Up], -y);  // SDL's y grows downwards
    edge(p.stick[Down], y);
    updateDirs();
}

void Gamepads::remove(int pad) {
    if (pads_.erase(pad)) updateDirs();
}

void Gamepads::clear() {
    pads_.clear();
    updateDirs();
}

bool Gamepads::dirHeld(int dir) const {
    // In the order of Dir, which indexes it.
    static constexpr int kPadButton[kDirs] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                              SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    for (const auto& [id, p] : pads_)
        if (p.stick[size_t(dir)] || p.buttons[size_t(kPadButton[dir])]) return true;
    return false;
}

// Works on the merged state, so a second pad pushing a direction already held sends no new move.
// The cast relies on NavAction listing its directions in Dir's order.
void Gamepads::updateDirs() {
    for (int d = 0; d < kDirs; ++d) {
        Held& h = dirs_[size_t(d)];
        const bool on = dirHeld(d);
        if (on && !h.on) {
            h.next = kRepeatDelay;
            nav(Input::NavAction(int(Input::NavAction::Up) + d));
        }
        h.on = on;
    }
}

void Gamepads::tick(double seconds) {
    if (!(seconds > 0)) return;
    for (int d = 0; d < kDirs; ++d) {
        Held& h = dirs_[size_t(d)];
        if (!h.on) continue;
        h.next -= seconds;
        // A long frame catches up: 0.45 s left and 0.8 s passed sends three moves and leaves 0.10
        // s. Adding to `next` instead of resetting it keeps the rhythm even.
        while (h.next <= 0) {
            h.next += kRepeatEvery;
            nav(Input::NavAction(int(Input::NavAction::Up) + d));
        }
    }
}

DriveKeys Gamepads::drive() const {
    DriveKeys d;
    for (const auto& [id, p] : pads_) {
        d.gas = std::max(d.gas, withoutDeadZone(p.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]));
        d.brake = std::max(d.brake, withoutDeadZone(p.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT]));
        const float s = withoutDeadZone(p.axes[SDL_CONTROLLER_AXIS_LEFTX]);
        // On a tie the pad with the lower number keeps the steering, as the map is walked in
        // ascending order.
        if (std::fabs(s) > std::fabs(d.steer)) d.steer = s;
        d.handbrake = d.handbrake || p.buttons[SDL_CONTROLLER_BUTTON_X];
    }
    return d;
}

bool Gamepads::held(int pad, int b) const {
    auto it = pads_.find(pad);
    return it != pads_.end() && b >= 0 && b < kButtons && it->second.buttons[size_t(b)];
}

// The stored value, with no dead zone taken out; an unknown pad or axis reads 0.
float Gamepads::axisValue(int pad, int a) const {
    auto it = pads_.find(pad);
    return it != pads_.end() && a >= 0 && a < kAxes ? it->second.axes[size_t(a)] : 0.0f;
}

}  // namespace ts::media
