/*
 * Sets the pitch and volume of the audio source beside it from the live car's speed each frame,
 * and starts the source if it is silent.
 */
#include "looks/EngineSound.h"

#include <algorithm>
#include <cmath>

#include "looks/LiveCar.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"

void EngineSound::lateUpdate() {
    auto* source = sibling<ts::AudioSource>();
    ts::SceneObject* car = looks::liveCar();
    auto* drive = car ? car->get<ts::VehicleController>() : nullptr;
    if (!source || !drive) return;
    // Reversing counts by its size, and the divisor is at least 1, so a zero maxSpeed does no
    // harm. Half speed gives pitch 1.2 and volume 0.55.
    float k = std::clamp(std::abs(drive->currentSpeed) / std::max(drive->maxSpeed, 1.0f), 0.0f, 1.0f);
    source->pitch = 0.6f + 1.2f * k;
    source->volume = 0.35f + 0.4f * k;
    if (!source->playing()) source->play();
}
