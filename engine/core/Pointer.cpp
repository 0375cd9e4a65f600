/*
 * Holds the process's single pointer state: press, moveTo and release change it, and the getters
 * read it without clearing anything.
 */
#include "platform/Pointer.h"

namespace ts::Pointer {

namespace {
struct State {
    bool down = false;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
    uint64_t presses = 0, releases = 0;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

bool down() { return state().down; }
Vec2 position() { return state().position; }
Vec2 delta() { return state().delta; }
uint64_t presses() { return state().presses; }
uint64_t releases() { return state().releases; }

void press(Vec2 at) {
    auto& s = state();
    s.down = true;
    ++s.presses;
    s.position = at;
    s.delta = {0, 0};
}

void moveTo(Vec2 at) {
    auto& s = state();
    // Each move replaces the delta: from (10, 5) to (13, 9) gives (3, 4).
    s.delta = at - s.position;
    s.position = at;
}

void release() {
    auto& s = state();
    // A release while already up is not counted, so releases never exceed presses.
    if (s.down) ++s.releases;
    s.down = false;
    s.delta = {0, 0};
}

// The counts go on: a component's last seen counts stay behind them.
void reset() {
    auto& s = state();
    s = State{.presses = s.presses, .releases = s.releases};
}

}  // namespace ts::Pointer
