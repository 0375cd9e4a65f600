/*
 * Looks up keys and gamepad controls in fixed tables, both from name to SDL number and back, and
 * turns held keys into driving and tilt values. The lookups scan their table from the front and
 * stop at the first match, so table order is part of the result. Nothing here keeps state between
 * calls: whether a key is held comes from the caller's function, and the tables are constants. SDL
 * supplies only constants, which compile-time checks compare with the table sizes and the default
 * driving keys.
 */
#include "engine/media/KeyNames.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>
#include <SDL2/SDL_sensor.h>

#include <cctype>
#include <cmath>
#include <iterator>

namespace ts::media {

namespace {

struct KeyName {
    int code;
    // A zero-terminated literal: sameIgnoringCase reads up to the zero, and keyNameOf hands out
    // views of it that stay valid for the whole run.
    const char* name;
};

// SDL's scancode names (SDL_GetScancodeName) in scancode order; where two keys share a
// name ("Return") the lower code wins, as in SDL.
constexpr KeyName kKeyNames[] = {
    {4, "A"}, {5, "B"}, {6, "C"}, {7, "D"}, {8, "E"}, {9, "F"}, {10, "G"}, {11, "H"}, {12, "I"}, {13, "J"},
    {14, "K"}, {15, "L"}, {16, "M"}, {17, "N"}, {18, "O"}, {19, "P"}, {20, "Q"}, {21, "R"}, {22, "S"},
    {23, "T"}, {24, "U"}, {25, "V"}, {26, "W"}, {27, "X"}, {28, "Y"}, {29, "Z"}, {30, "1"}, {31, "2"},
    {32, "3"}, {33, "4"}, {34, "5"}, {35, "6"}, {36, "7"}, {37, "8"}, {38, "9"}, {39, "0"}, {40, "Return"},
    {41, "Escape"}, {42, "Backspace"}, {43, "Tab"}, {44, "Space"}, {45, "-"}, {46, "="}, {47, "["}, {48, "]"},
    {49, "\\"}, {50, "#"}, {51, ";"}, {52, "'"}, {53, "`"}, {54, ","}, {55, "."}, {56, "/"}, {57, "CapsLock"},
    {58, "F1"}, {59, "F2"}, {60, "F3"}, {61, "F4"}, {62, "F5"}, {63, "F6"}, {64, "F7"}, {65, "F8"},
    {66, "F9"}, {67, "F10"}, {68, "F11"}, {69, "F12"}, {70, "PrintScreen"}, {71, "ScrollLock"}, {72, "Pause"},
    {73, "Insert"}, {74, "Home"}, {75, "PageUp"}, {76, "Delete"}, {77, "End"}, {78, "PageDown"},
    {79, "Right"}, {80, "Left"}, {81, "Down"}, {82, "Up"}, {83, "Numlock"}, {84, "Keypad /"},
    {85, "Keypad *"}, {86, "Keypad -"}, {87, "Keypad +"}, {88, "Keypad Enter"}, {89, "Keypad 1"},
    {90, "Keypad 2"}, {91, "Keypad 3"}, {92, "Keypad 4"}, {93, "Keypad 5"}, {94, "Keypad 6"},
    {95, "Keypad 7"}, {96, "Keypad 8"}, {97, "Keypad 9"}, {98, "Keypad 0"}, {99, "Keypad ."},
    {101, "Application"}, {102, "Power"}, {103, "Keypad ="}, {104, "F13"}, {105, "F14"}, {106, "F15"},
    {107, "F16"}, {108, "F17"}, {109, "F18"}, {110, "F19"}, {111, "F20"}, {112, "F21"}, {113, "F22"},
    {114, "F23"}, {115, "F24"}, {116, "Execute"}, {117, "Help"}, {118, "Menu"}, {119, "Select"},
    {120, "Stop"}, {121, "Again"}, {122, "Undo"}, {123, "Cut"}, {124, "Copy"}, {125, "Paste"}, {126, "Find"},
    {127, "Mute"}, {128, "VolumeUp"}, {129, "VolumeDown"}, {133, "Keypad ,"}, {134, "Keypad = (AS400)"},
    {153, "AltErase"}, {154, "SysReq"}, {155, "Cancel"}, {156, "Clear"}, {157, "Prior"}, {158, "Return"},
    {159, "Separator"}, {160, "Out"}, {161, "Oper"}, {162, "Clear / Again"}, {163, "CrSel"}, {164, "ExSel"},
    {176, "Keypad 00"}, {177, "Keypad 000"}, {178, "ThousandsSeparator"}, {179, "DecimalSeparator"},
    {180, "CurrencyUnit"}, {181, "CurrencySubUnit"}, {182, "Keypad ("}, {183, "Keypad )"}, {184, "Keypad {"},
    {185, "Keypad }"}, {186, "Keypad Tab"}, {187, "Keypad Backspace"}, {188, "Keypad A"}, {189, "Keypad B"},
    {190, "Keypad C"}, {191, "Keypad D"}, {192, "Keypad E"}, {193, "Keypad F"}, {194, "Keypad XOR"},
    {195, "Keypad ^"}, {196, "Keypad %"}, {197, "Keypad <"}, {198, "Keypad >"}, {199, "Keypad &"},
    {200, "Keypad &&"}, {201, "Keypad |"}, {202, "Keypad ||"}, {203, "Keypad :"}, {204, "Keypad #"},
    {205, "Keypad Space"}, {206, "Keypad @"}, {207, "Keypad !"}, {208, "Keypad MemStore"},
    {209, "Keypad MemRecall"}, {210, "Keypad MemClear"}, {211, "Keypad MemAdd"}, {212, "Keypad MemSubtract"},
    {213, "Keypad MemMultiply"}, {214, "Keypad MemDivide"}, {215, "Keypad +/-"}, {216, "Keypad Clear"},
    {217, "Keypad ClearEntry"}, {218, "Keypad Binary"}, {219, "Keypad Octal"}, {220, "Keypad Decimal"},
    {221, "Keypad Hexadecimal"}, {224, "Left Ctrl"}, {225, "Left Shift"}, {226, "Left Alt"},
    {227, "Left GUI"}, {228, "Right Ctrl"}, {229, "Right Shift"}, {230, "Right Alt"}, {231, "Right GUI"},
    {257, "ModeSwitch"}, {258, "AudioNext"}, {259, "AudioPrev"}, {260, "AudioStop"}, {261, "AudioPlay"},
    {262, "AudioMute"}, {263, "MediaSelect"}, {264, "WWW"}, {265, "Mail"}, {266, "Calculator"},
    {267, "Computer"}, {268, "AC Search"}, {269, "AC Home"}, {270, "AC Back"}, {271, "AC Forward"},
    {272, "AC Stop"}, {273, "AC Refresh"}, {274, "AC Bookmarks"}, {275, "BrightnessDown"},
    {276, "BrightnessUp"}, {277, "DisplaySwitch"}, {278, "KBDIllumToggle"}, {279, "KBDIllumDown"},
    {280, "KBDIllumUp"}, {281, "Eject"}, {282, "Sleep"}, {283, "App1"}, {284, "App2"}, {285, "AudioRewind"},
    {286, "AudioFastForward"}, {287, "SoftLeft"}, {288, "SoftRight"}, {289, "Call"}, {290, "EndCall"},
};

// SDL's game-controller button and axis names, in the order of their numbers.
constexpr const char* kPadButtons[] = {"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
                                       "leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
                                       "misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
// The position in the list is the number returned, so a name put in the middle would shift every
// later axis.
constexpr const char* kPadAxes[] = {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"};
// Stops the build when the SDL headers count more or fewer buttons than the table names. Only the
// count is checked here, not the order.
static_assert(std::size(kPadButtons) == SDL_CONTROLLER_BUTTON_MAX);
static_assert(std::size(kPadAxes) == SDL_CONTROLLER_AXIS_MAX);

// Walks both strings until one ends or a letter differs. The casts to unsigned char are needed
// because std::tolower is undefined for negative char values.
bool sameIgnoringCase(std::string_view a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together, otherwise a prefix would match: "Key" against "Keypad A" stops at i
    // = 3 with 'p' still left, so it is no match.
    return i == a.size() && !b[i];
}

}  // namespace

DriveKeys driveKeysOf(const std::function<bool(int)>& held, const DriveKeyCodes& codes) {
    // Code 0 means no key, so it is skipped before `held` is asked; the default handbrake has 0 as
    // its second key. Either key of a pair is enough.
    auto k = [&](const int (&c)[2]) { return (c[0] && held(c[0])) || (c[1] && held(c[1])); };
    DriveKeys d;
    d.gas = k(codes.gas) ? 1.0f : 0.0f;
    d.brake = k(codes.brake) ? 1.0f : 0.0f;
    // Right counts +1 and left -1, so holding both gives 0. Gas and brake do not cancel like this:
    // both can be 1 at once.
    d.steer = float(k(codes.right) ? 1 : 0) - float(k(codes.left) ? 1 : 0);
    d.handbrake = k(codes.handbrake);
    return d;
}

// KeyNames.h writes the default keys as bare numbers because it includes no SDL header; this ties
// them to SDL's constants, so a wrong number there fails to compile.
static_assert(DriveKeyCodes{}.gas[0] == SDL_SCANCODE_UP && DriveKeyCodes{}.gas[1] == SDL_SCANCODE_W &&
              DriveKeyCodes{}.brake[0] == SDL_SCANCODE_DOWN && DriveKeyCodes{}.brake[1] == SDL_SCANCODE_S &&
              DriveKeyCodes{}.left[0] == SDL_SCANCODE_LEFT && DriveKeyCodes{}.left[1] == SDL_SCANCODE_A &&
              DriveKeyCodes{}.right[0] == SDL_SCANCODE_RIGHT && DriveKeyCodes{}.right[1] == SDL_SCANCODE_D &&
              DriveKeyCodes{}.handbrake[0] == SDL_SCANCODE_SPACE);

// Not an exact inverse of scancodeNamed: 158 gives "Return", but "Return" gives 40, the earlier
// entry. Codes in the table's gaps, such as 100, give an empty view.
std::string_view keyNameOf(int scancode) {
    for (const KeyName& k : kKeyNames)
        if (k.code == scancode) return k.name;
    return {};
}

// `action` is written only when the result is true; for other keys it keeps the caller's value, so
// check the result before using it.
bool navigationKey(int scancode, Input::NavAction& action) {
    switch (scancode) {
        case SDL_SCANCODE_UP: action = Input::NavAction::Up; return true;
        case SDL_SCANCODE_DOWN: action = Input::NavAction::Down; return true;
        case SDL_SCANCODE_LEFT: action = Input::NavAction::Left; return true;
        case SDL_SCANCODE_RIGHT: action = Input::NavAction::Right; return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: action = Input::NavAction::Press; return true;
        default: return false;
    }
}

// The first match wins, which is why the table must stay in ascending code order. 0 can mean
// "none" because no entry has that code, and driveKeysOf skips it as well.
int scancodeNamed(std::string_view keyName) {
    if (keyName.empty()) return 0;
    for (const KeyName& k : kKeyNames)
        if (sameIgnoringCase(keyName, k.name)) return k.code;
    return 0;
}

// The index found is SDL's button number. Failure has to be -1, since 0 is a real button, "a".
int padButtonNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kPadButtons); ++i)
        if (sameIgnoringCase(name, kPadButtons[i])) return int(i);
    return -1;
}

// One leading sign is dropped and not reported: "+lefty" and "-lefty" both give 1. A sign alone
// leaves an empty name, which matches nothing and gives -1.
int padAxisNamed(std::string_view name) {
    // As SDL reads a mapping's axis: an optional half-axis sign in front.
    if (!name.empty() && (name[0] == '+' || name[0] == '-')) name.remove_prefix(1);
    for (size_t i = 0; i < std::size(kPadAxes); ++i)
        if (sameIgnoringCase(name, kPadAxes[i])) return int(i);
    return -1;
}

// The reading keeps the length of gravity at any angle and only its direction turns. At 0 degrees
// it is all on y; at 30 it is about (-4.90, 8.49, 0), and negative angles make x positive.
Vec3 tiltedReading(float degrees) {
    const float r = glm::radians(degrees);
    return {-SDL_STANDARD_GRAVITY * std::sin(r), SDL_STANDARD_GRAVITY * std::cos(r), 0.0f};
}

}  // namespace ts::media
