#pragma once
// Keys and gamepad controls by name, and the driving keys, without the SDL library:
// headless runs use these and load no media library. Codes are SDL's (SDL_scancode.h,
// SDL_gamecontroller.h); the names are SDL's own, checked against SDL by the tests.
#include <functional>
#include <string_view>

#include "engine/media/Gamepads.h"
#include "platform/Math.h"

namespace ts::media {

// The keys that drive, as SDL scancodes: two for each (0: none).
struct DriveKeyCodes {
    int gas[2] = {82, 26}, brake[2] = {81, 22}, left[2] = {80, 4}, right[2] = {79, 7};  // arrows, WASD
    int handbrake[2] = {44, 0};                                                        // space
    bool operator==(const DriveKeyCodes&) const = default;
};
// The driving keys (by default arrows or WASD, space for the handbrake) as held keys give
// them; `held` answers for an SDL scancode.
DriveKeys driveKeysOf(const std::function<bool(int scancode)>& held, const DriveKeyCodes& codes = {});
// SDL's name of a scancode ("Up", "G", "Escape"), or "" for one without a name.
std::string_view keyNameOf(int scancode);
// The menu-focus move of a key (the arrows move, Enter presses), if it has one.
bool navigationKey(int scancode, Input::NavAction& action);
// The key of an SDL key name ("Escape", "Up", "g"; any case) as an SDL scancode, or 0
// when no key has that name: what SDL_GetScancodeFromName answers, from SDL's own table.
int scancodeNamed(std::string_view keyName);
// SDL's game-controller names ("a", "start", "dpup"; "leftx", "righttrigger"), any case,
// as SDL_GameControllerButton / SDL_GameControllerAxis numbers, or -1 for none.
int padButtonNamed(std::string_view name);
int padAxisNamed(std::string_view name);
// A device in landscape turned `degrees` clockwise like a steering wheel, as its
// accelerometer reads it in the screen's axes: the stand-in for tilting that Q/E and
// scripts give where there is no motion sensor.
Vec3 tiltedReading(float degrees);

}  // namespace ts::media
