#pragma once
// The primary pointer (first touch or the left mouse button), in reference-canvas
// coordinates. Set by the engine's input each frame, or by scripts.
#include <cstdint>

#include "platform/Math.h"

namespace ts::Pointer {

bool down();
Vec2 position();
// Movement of the last move, in canvas units (zero after a press or release).
Vec2 delta();

// How many presses and releases there have been in the run: a component that keeps
// the last counts it saw hears a press and release that fall in one frame.
uint64_t presses();
uint64_t releases();

void press(Vec2 at);
void moveTo(Vec2 at);
void release();
// Back to released at the origin (a new run in the same process).
void reset();

}  // namespace ts::Pointer
