#pragma once
// The eight vehicles, in store order.
#include <string>

#include "platform/SceneObject.h"

namespace ts::vehicle {

constexpr int kVehicleCount = 8;

struct VehicleSpec {
    std::string name;
    float length, width, height;  // metres
    float mass;                   // kg
    float enginePower;            // peak wheel force, N
    float maxSteerDegrees;
    float defaultMaxSpeed;        // km/h
};

const VehicleSpec& vehicleSpec(int index);

// Builds vehicle `index` under `parent`: body, colliders, wheels, lights and the
// controller. The root carries the Rigidbody and the VehicleController.
SceneObject& buildVehicle(SceneObject& parent, int index);

}  // namespace ts::vehicle
