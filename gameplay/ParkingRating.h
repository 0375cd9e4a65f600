#pragma once
// Grades how cleanly a car was parked when the end point stopped it: one to three stars.
// Pure geometry on the ground plane (x, z), so tests can state it as a table.
#include "platform/Math.h"

namespace parking {

// A rectangle on the ground: centre (x, z), full size (across, along) and the direction
// its long side faces, degrees about +Y (0 faces +Z, the same convention as object yaw).
struct Rect {
    ts::Vec2 centre{0.0f};
    ts::Vec2 size{0.0f};
    float yaw = 0;
};

// The thresholds of each grade.
inline constexpr float kThreeStarInside = 1.0f, kTwoStarInside = 0.8f;
inline constexpr float kThreeStarDegrees = 5, kTwoStarDegrees = 15;
inline constexpr float kThreeStarKmh = 5, kTwoStarKmh = 12;
// A footprint this close to whole counts as whole: contact leaves the car a hair into the wall.
inline constexpr float kWholeSlack = 0.999f;

// Share of `car`'s area inside `bay`, 0..1 (0 for an empty car).
float insideFraction(const Rect& bay, const Rect& car);
// Angle between the car's heading and the bay's axis, 0..90 degrees: a car parked nose
// first and one backed in are both aligned.
float headingError(float bayYaw, float carYaw);
// 3: whole footprint inside, within 5 degrees, at most 5 km/h; 2: at least 80% inside,
// within 15 degrees, at most 12 km/h; 1 otherwise. `speedKmh` is taken as its size.
int rate(const Rect& bay, const Rect& car, float speedKmh);

}  // namespace parking
