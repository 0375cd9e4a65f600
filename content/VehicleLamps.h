#pragma once
// The game's wiring of a car's lamps: each brake lamp's lit lens is switched by a
// `lightscript` on its light, from the light's intensity, instead of by the car.
#include "platform/SceneObject.h"

namespace ts::content {

// For a car made by vehicle::buildVehicle: "BrakeLightL" and "BrakeLightR" get a
// lightscript showing their "Lamp" while lit; the car no longer switches those lenses.
void brakeLampsByLightscript(SceneObject& car);

}  // namespace ts::content
