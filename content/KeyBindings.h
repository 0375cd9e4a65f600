#pragma once
// The keyboard's bindings. Each action has one key, the player's choice (saved as
// "bind_ACTION", SDL's name of the key) or its default: the driving keys act while held,
// the others press the on-screen button of their object name as a tap would, when it is
// active and interactable. The runners hand them to the input system and follow changes.
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/KeyNames.h"

namespace ts::content {

struct KeyBinding {
    std::string key;     // the key's name: "Escape", "G" (or the pad button's: "start")
    std::string button;  // the button's object name
};

struct KeyAction {
    std::string action;      // "gas"; saved under "bind_gas"
    std::string caption;     // what the settings call it
    std::string defaultKey;  // SDL's name of its key
    std::string button;      // the button it presses, or empty for a driving key
    std::string alternate;   // a second, fixed key (WASD), used while no other action has it
};

// Gas Up (or W), brake Down (S), steer Left (A) and Right (D), handbrake Space; G moves
// the gear lever, C changes the camera, Esc goes back (it closes the settings, pauses and
// resumes).
const std::vector<KeyAction>& keyActions();
std::string bindingPrefKey(std::string_view action);  // "bind_gas"

// The key of `action` now: the saved one when it names a key, else the default. A saved
// name that names no key is answered, once, with a warning naming the saved key and the
// default used.
std::string boundKey(std::string_view action);
// Gives `action` the key of that name (any case; saved as SDL writes it). Writes only on a
// change; an action that had the key takes this one's old key, in the same transaction.
// False for an unknown action or key name.
bool bindKey(std::string_view action, std::string_view keyName);
// Every action back to its default key, writing only those that differ.
void resetKeyBindings();
// Lets the warnings about saved names be given again (a new run in the same process).
void forgetKeyWarnings();

// The keys that press buttons now (a phone's back key always goes back as Esc's does).
std::vector<KeyBinding> keyBindings();
// The keys that drive now.
media::DriveKeyCodes driveKeyCodes();
// Changes whenever a binding does: runners compare it to follow the settings.
std::string keyBindingsSignature();

// The gamepad's buttons that press on-screen buttons: each action has one pad button,
// by SDL's game-controller name, the player's choice (saved as "padbind_ACTION") or its
// default. B goes back as Esc does, Start pauses and resumes, Y moves the gear lever, the
// right shoulder button changes the camera. (Driving itself is the pad's sticks and
// triggers, X the handbrake; A and the d-pad move a menu's focus, so they are not offered.)
struct PadAction {
    std::string action;                // "gear"; saved under "padbind_gear"
    std::string caption;               // what the settings call it
    std::string defaultButton;         // SDL's name of its pad button
    std::vector<std::string> buttons;  // what it presses: the first active and interactable
};
const std::vector<PadAction>& padActions();
std::string padBindingPrefKey(std::string_view action);  // "padbind_gear"
// The pad buttons a player may bind, in the order the settings step through them.
const std::vector<std::string>& bindablePadButtons();
// As boundKey, bindKey and resetKeyBindings, for pad buttons: a saved name that is not a
// bindable pad button is warned about once and the default used; binding writes only on
// a change and gives an action that had the button this one's old button.
std::string boundPadButton(std::string_view action);
bool bindPadButton(std::string_view action, std::string_view buttonName);
void resetPadBindings();
// The pad button after `action`'s present one in bindablePadButtons(), wrapping.
std::string nextPadButton(std::string_view action);

// The pad buttons that press buttons now, in the form of keyBindings(): a pad button
// listed more than once presses the first of its buttons that is active and interactable.
std::vector<KeyBinding> padBindings();

}  // namespace ts::content
