#pragma once
// What the store's cards say about each vehicle, as measured from its driving by
// tools/vehiclecard (content/config/cards.json, written by it and checked by a test), and
// the card's bars made from those figures on fixed scales, the same for every vehicle:
// equal figures give equal bars.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "content/GameConfig.h"

namespace ts::content {

struct VehicleCard {
    std::string name;         // the vehicle profile's name ("CityHatch")
    float topSpeed = 0;       // km/h it settles at on full throttle
    float zeroTo30 = 0;       // seconds from rest to 30 km/h at full throttle
    float turningCircle = 0;  // metres across its circle at full lock
    float stopFrom30 = 0;     // metres to stop from 30 km/h on the brake pedal
    float length = 0;         // metres
};

// The bars, 0..100 each in steps of 5: speed 30..70 km/h, acceleration 5..1.5 s,
// handling 11..6 m, braking 5.5..3 m (the better end at 100; figures past either end
// are held there).
VehicleAttributes barsOf(const VehicleCard& card);

// Parses a cards text: {"vehicles": [{"name", "topSpeed", "zeroTo30", "turningCircle",
// "stopFrom30", "length"}, ...]} with one entry per vehicle in store order, named as the
// profiles. Throws std::runtime_error "FILE: PLACE: REASON" (PLACE a JSON pointer).
std::vector<VehicleCard> parseVehicleCards(std::string_view text, const std::string& file);
// The shipped cards, read on first use from the data folder's config/cards.json.
const std::vector<VehicleCard>& vehicleCards();
// The text tools/vehiclecard writes for `cards`.
std::string vehicleCardsText(const std::vector<VehicleCard>& cards);

}  // namespace ts::content
