#pragma once
// The device's motion sensor: the accelerometer's latest reading in m/s^2 along the
// screen's axes as the game shows them (x right, y up, z out of the screen), whichever
// way the device is turned and however the display is rotated. A device at rest reads
// about 9.81 pointing away from the ground: upright in landscape, (0, 9.81, 0). Set by
// the engine's input step as readings come, or by scripts and tests; none on a desktop.
#include <cstdint>

#include "platform/Math.h"

namespace ts::Motion {

bool hasReading();
Vec3 reading();
// How many readings have come in the run, so a reader acts on each new one once.
uint64_t readings();
void setReading(Vec3 acceleration);  // a reading that is not finite is ignored

}  // namespace ts::Motion
