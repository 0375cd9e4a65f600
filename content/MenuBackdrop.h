#pragma once
// What the main menu shows behind its buttons: a stretch of road through the trees with
// the player's car on it, the road's markings flowing under it (movetexture), circled by
// the menu's slow orbit camera. On a layer of its own that the store's camera leaves out,
// and far from the store's turntable. Drawn only: no collider, and its models are read
// when first drawn.
#include "platform/SceneObject.h"

namespace ts::content {

constexpr int kMenuBackdropLayer = 6;
// How fast the road's markings flow by, in texture repeats (10 m each) a second; the
// car's wheels roll at that pace.
constexpr float kMenuRoadFlow = 0.8f;

// Builds the set around vehicle `vehicle` and returns the point the orbit circles (under
// the car, so that the car shows above the menu's middle).
SceneObject& buildMenuBackdrop(int vehicle);

// A car of the vehicle package made to be looked at: no body, colliders or controller.
void displayOnly(SceneObject& car);

}  // namespace ts::content
