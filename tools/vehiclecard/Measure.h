#pragma once
// Drives each vehicle on a flat yard, headless, the way the game does, and measures what
// its store card shows.
#include "content/VehicleCards.h"

namespace ts::vehiclecard {

// Vehicle `index` alone on a flat ground, from rest: the time to 30 km/h at full throttle,
// the top speed it settles at, the diameter of its circle at full lock and 10 km/h, and
// the distance it needs to stop from 30 km/h on the brake pedal; its length from its
// profile. Needs no runtime of the caller's (it makes its own).
content::VehicleCard measure(int index);

}  // namespace ts::vehiclecard
