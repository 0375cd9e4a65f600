#pragma once
// One watcher of the presses and list choices that are about to reach the game: a run
// recorder notes them, a replay holds back the live ones. Set by the engine's owner;
// none by default.
namespace ts {

class Button;
class Dropdown;

class PressTap {
public:
    virtual ~PressTap() = default;
    // Before a press that would reach the button's handlers; false holds it back.
    virtual bool pressing(Button& button) = 0;
    // Before a list's value changes to `value`; false holds the change back.
    virtual bool choosing(Dropdown& list, int value) = 0;

    static PressTap* current();
    static void set(PressTap* tap);  // nullptr: none
};

}  // namespace ts
