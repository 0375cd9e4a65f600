#pragma once
// The eight vehicles' data, in store order: what readers of game data need without the
// factory that builds them into scene objects (VehicleFactory.h).
#include <string>

namespace ts::vehicle {

constexpr int kVehicleCount = 8;
constexpr float kClearance = 0.25f;  // body underside over the ground, metres

struct VehicleProfile {
    std::string name;
    float length, width, height;  // metres
    float mass;                   // kg
    float enginePower;            // peak wheel force, N
    float maxSteerDegrees;
    float defaultMaxSpeed;        // km/h: the car's own top speed
    float brakeDecel;             // m/s^2 with the brake pedal fully down
    float grip;                   // friction slip of the tyres
};

// Throws std::out_of_range for an index outside 0..kVehicleCount-1.
const VehicleProfile& vehicleProfile(int index);

}  // namespace ts::vehicle
