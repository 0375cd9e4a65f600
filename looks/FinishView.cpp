/*
 * Moves its object around the live car each frame and turns it towards the car; each switch-on
 * restarts the circle.
 */
#include "looks/FinishView.h"

#include <cmath>

#include "looks/LiveCar.h"
#include "platform/Engine.h"

void FinishView::onEnable() { angle_ = 0; }

void FinishView::lateUpdate() {
    ts::SceneObject* car = looks::liveCar();
    if (!car) return;
    angle_ += float(ts::Time::deltaTime()) * kDegreesPerSecond;
    ts::Vec3 target = car->position() + ts::Vec3(0, 0.6f, 0);
    // For a car at yaw 0 the circle starts at 150 degrees, putting the eye 3.75 to the right and
    // about 6.5 behind.
    float yaw = glm::radians(car->eulerAngles().y + kStartDegrees + angle_);
    ts::Vec3 eye = target + ts::Vec3(std::sin(yaw) * kRadius, kHeight, std::cos(yaw) * kRadius);
    object().setPosition(eye);
    object().setRotation(glm::quatLookAtLH(glm::normalize(target - eye), ts::Vec3(0, 1, 0)));
}
