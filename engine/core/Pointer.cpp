#include "platform/Pointer.h"

namespace ts::Pointer {

namespace {
struct State {
    bool down = false;
    Vec2 position{0, 0};
    Vec2 delta{0, 0};
};
State& state() {
    static State s;
    return s;
}
}  // namespace

bool down() { return state().down; }
Vec2 position() { return state().position; }
Vec2 delta() { return state().delta; }

void press(Vec2 at) {
    auto& s = state();
    s.down = true;
    s.position = at;
    s.delta = {0, 0};
}

void moveTo(Vec2 at) {
    auto& s = state();
    s.delta = at - s.position;
    s.position = at;
}

void release() {
    auto& s = state();
    s.down = false;
    s.delta = {0, 0};
}

void reset() { state() = State{}; }

}  // namespace ts::Pointer
