#pragma once
// The eight vehicles, in store order, built into scene objects.
#include <string>

#include "platform/Math.h"
#include "platform/VehicleTuning.h"
#include "vehicle/VehicleProfile.h"

namespace ts {
class SceneObject;
}

namespace ts::vehicle {

// The vehicle's paint, and its model (models/NAME.gltf: "cityhatch", "sedan", ...).
Color paintOf(int index);
std::string modelName(int index);

// The car's handling derived from its data (wheel size and placement, power, steering).
VehicleTuning tuningFor(const VehicleProfile& profile);

// Builds vehicle `index` under `parent`: body, colliders, wheels, lights and the
// controller. The root (tag "Player", named after the vehicle, origin on the ground
// between the wheels, facing +Z) carries the Rigidbody, its box collider and the
// VehicleController; children: "Body", "WheelFL/FR/RL/RR", "BrakeLightL/R",
// "ReverseLightL/R", "HeadLights" (each lamp with the lit lens as its child "Lamp") and
// the trigger sensors "frontcol" and "backcol". What it looks like is its model
// (models/modelName(index).gltf), read when it is first drawn; the collider is the box
// the model keeps inside.
SceneObject& buildVehicle(SceneObject& parent, int index);

}  // namespace ts::vehicle
