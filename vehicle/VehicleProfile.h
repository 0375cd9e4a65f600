#pragma once
// The eight vehicles' data, in store order: what readers of game data need without the
// factory that builds them into scene objects (VehicleFactory.h).
#include <string>

namespace ts::vehicle {

constexpr int kVehicleCount = 8;

struct VehicleProfile {
    std::string name;
    float length, width, height;  // metres
    float mass;                   // kg
    float enginePower;            // peak wheel force, N
    float maxSteerDegrees;
    float defaultMaxSpeed;        // km/h
};

// Throws std::out_of_range for an index outside 0..kVehicleCount-1.
const VehicleProfile& vehicleProfile(int index);

}  // namespace ts::vehicle
