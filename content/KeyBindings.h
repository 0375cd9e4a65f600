#pragma once
// The keyboard's stand-ins for taps: each key presses the on-screen button of that
// object name, when it is active and interactable, as a tap would. The runner hands
// them to the input system at start-up.
#include <string>
#include <vector>

namespace ts::content {

struct KeyBinding {
    std::string key;     // the key's name: "Escape", "G"
    std::string button;  // the button's object name
};

// Esc (and a phone's back key) goes back: it closes the settings, pauses and resumes;
// G moves the gear lever, C changes the camera.
const std::vector<KeyBinding>& keyBindings();

}  // namespace ts::content
