#pragma once
// The keyboard's stand-ins for taps: each key presses the on-screen button of that
// object name, when it is active and interactable, as a tap would. The runner hands
// them to the input system at start-up.
#include <string>
#include <vector>

namespace ts::content {

struct KeyBinding {
    std::string key;     // the key's name: "Escape", "G" (or the pad button's: "start")
    std::string button;  // the button's object name
};

// Esc (and a phone's back key) goes back: it closes the settings, pauses and resumes;
// G moves the gear lever, C changes the camera.
const std::vector<KeyBinding>& keyBindings();

// A gamepad's buttons, by SDL's game-controller names, in the same form: B goes back as
// Esc does, Start pauses and resumes, Y moves the gear lever, the right shoulder button
// changes the camera. A pad button listed more than once presses the first of its
// buttons that is active and interactable. (Driving itself is the pad's sticks and
// triggers, X the handbrake; A and the d-pad move a menu's focus.)
const std::vector<KeyBinding>& padBindings();

}  // namespace ts::content
