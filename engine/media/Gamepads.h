#pragma once
// Gamepads to the game, as plain state: each pad's buttons and axes by SDL's
// game-controller numbering, turned into
// - driving: left stick x steers, the right trigger is the gas and the left one the
//   brake, X holds the handbrake (merged over every pad that is plugged in);
// - presses: each button going down, for the bindings to on-screen buttons;
// - navigation: d-pad or left stick moves (repeating while held), A presses, B goes back.
// The input system feeds it from SDL's controller events, scripts from `pad` lines.
// A pad that goes away lets go of everything it held.
#include <array>
#include <functional>
#include <map>
#include <string_view>

#include "platform/Engine.h"

namespace ts::media {

// What the driver does with keys or pads: pedals 0..1, steer -1..1 (+ right).
struct DriveKeys {
    float gas = 0, brake = 0, steer = 0;
    bool handbrake = false;
    bool operator==(const DriveKeys&) const = default;
};

// The controls by name: padButtonNamed, padAxisNamed (KeyNames.h).
bool padAxisIsTrigger(int axis);  // triggers read 0..1, sticks -1..1

class Gamepads {
public:
    static constexpr int kButtons = 21;  // SDL_CONTROLLER_BUTTON_MAX
    static constexpr int kAxes = 6;      // SDL_CONTROLLER_AXIS_MAX
    // A stick or trigger closer to rest than this reads as at rest; past it the reading
    // is rescaled to start again from 0.
    static constexpr float kDeadZone = 0.15f;
    // Stick navigation: a move once past kNavOn, armed again back inside kNavOff.
    static constexpr float kNavOn = 0.6f, kNavOff = 0.35f;
    // A held direction repeats its move after kRepeatDelay, then every kRepeatEvery (s).
    static constexpr double kRepeatDelay = 0.45, kRepeatEvery = 0.15;

    // Changes of pad `pad` (SDL's instance id, or any number a script uses). Values are
    // clamped to the axis's range; a value that is not a number reads as rest.
    void button(int pad, int button, bool down);
    void axis(int pad, int axis, float value);
    void remove(int pad);
    void clear();
    // Real (unscaled) seconds passing: held directions repeat their navigation moves.
    void tick(double seconds);

    // The driving the pads give now, dead zones applied; the stick with the larger
    // deflection steers when several pads are plugged in.
    DriveKeys drive() const;
    bool held(int pad, int button) const;
    float axisValue(int pad, int axis) const;
    int count() const { return int(pads_.size()); }

    std::function<void(int button)> onPress;          // a button went down
    std::function<void(Input::NavAction)> onNavigate;  // a navigation move

private:
    enum Dir { Up, Down, Left, Right, kDirs };
    struct Pad {
        std::array<bool, kButtons> buttons{};
        std::array<float, kAxes> axes{};
        std::array<bool, kDirs> stick{};  // the stick is past kNavOn that way
    };
    struct Held {
        bool on = false;
        double next = 0;  // seconds until its next repeat
    };
    bool dirHeld(int dir) const;
    void updateDirs();
    void nav(Input::NavAction a) const {
        if (onNavigate) onNavigate(a);
    }
    std::map<int, Pad> pads_;
    std::array<Held, kDirs> dirs_{};
};

// A stick or trigger reading with the dead zone taken out: 0 inside it, then rising
// linearly to +-1 at full deflection.
float withoutDeadZone(float value, float deadZone = Gamepads::kDeadZone);

}  // namespace ts::media
