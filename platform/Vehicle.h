#pragma once
// The vehicle package: a drivable car, its chase camera and its on-screen controls.
// (Interface sketch; the vehicle package fills in the rest.)
#include <vector>

#include "platform/Component.h"
#include "platform/Physics.h"

namespace ts {

enum class ControlScheme { SteeringWheel = 0, TouchButtons = 1, Tilt = 2, Joystick = 3 };

// The car: engine, brakes, steering and gears on the raycast vehicle.
class VehicleController : public Component {
public:
    float maxSpeed = 50;      // km/h
    float currentSpeed = 0;   // km/h, signed along the car's forward axis; writable
    Rigidbody* body() const;
    bool reverse() const;     // the gear lever reads reverse
};

// Follows the live car from behind.
class ChaseCamera : public Component {
public:
    float distance = 4.9f;
    float height = 2.55f;
    bool orbit = false;
};

// The on-screen driving controls; the scheme is one setting for the whole package.
class OnScreenControls : public Component {
public:
    static ControlScheme scheme;
};

// The handbrake button of the on-screen controls (on the object named "Handbrake").
class HandbrakeButton : public Component {
public:
    bool pressed = false;
};

}  // namespace ts
