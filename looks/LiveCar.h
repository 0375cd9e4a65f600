#pragma once
// The vehicle being driven in the driving scene, for the views and sounds that follow it.
#include "gameplay/GameManager.h"
#include "platform/SceneObject.h"

namespace looks {

// The live vehicle, or null before the scene has chosen it or once it is destroyed.
inline ts::SceneObject* liveCar() {
    ts::SceneObject* car = GameManager::instance ? GameManager::instance->PlayerNew : nullptr;
    return car && !car->destroyed() ? car : nullptr;
}

}  // namespace looks
