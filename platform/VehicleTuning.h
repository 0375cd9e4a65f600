#pragma once
// A car's handling figures, apart from the car's components: what the vehicle data and
// the model writer share.
#include "platform/Math.h"

namespace ts {

// Handling of one car. The factory fills it from the vehicle's data.
struct VehicleTuning {
    float enginePower = 4000;     // N at the wheels, all four driven
    float brakeDecel = 9;         // m/s^2 with the brake pedal fully down
    float handbrakeDecel = 7;     // m/s^2, rear wheels locked
    float coastDecel = 0.8f;      // m/s^2 with no pedal pressed
    float maxSteerDegrees = 38;
    float steerRate = 3.5f;       // full lock fractions per second
    float wheelRadius = 0.32f;
    float suspensionRest = 0.3f;  // m
    float suspensionStiffness = 30;  // per unit of mass
    float grip = 2.5f;            // friction slip of the tyres
    // Wheel hubs in the car's local frame (front left, front right, rear left, rear right),
    // at the height where the suspension is attached.
    Vec3 wheelMounts[4] = {{-0.8f, 0.5f, 1.3f}, {0.8f, 0.5f, 1.3f},
                           {-0.8f, 0.5f, -1.3f}, {0.8f, 0.5f, -1.3f}};
    float width = 1.8f, height = 1.45f, length = 4.2f;
};

}  // namespace ts
