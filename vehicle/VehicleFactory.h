#pragma once
// The eight vehicles, in store order.
#include <string>

#include "platform/SceneObject.h"
#include "platform/Vehicle.h"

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
// The car's handling derived from its data (wheel size and placement, power, steering).
VehicleTuning tuningFor(const VehicleProfile& profile);

// Builds vehicle `index` under `parent`: body, colliders, wheels, lights and the
// controller. The root (tag "Player", named after the vehicle, origin on the ground
// between the wheels, facing +Z) carries the Rigidbody, its box collider and the
// VehicleController; children: "Body", "WheelFL/FR/RL/RR", "BrakeLightL/R",
// "ReverseLightL/R" and the trigger sensors "frontcol" and "backcol".
SceneObject& buildVehicle(SceneObject& parent, int index);

}  // namespace ts::vehicle
