#include "looks/WheelSpin.h"

#include <cmath>

#include "platform/Engine.h"

void WheelSpin::update() {
    if (radius <= 0) return;
    // Rolling forward the top of a wheel goes ahead: a positive turn about +X. Kept within
    // a turn so the angle keeps its precision however long the menu stays up.
    angle_ = std::fmod(angle_ + float(ts::Time::deltaTime()) * speed / radius, 6.2831853f);
    for (ts::SceneObject* w : wheels)
        if (w) w->setLocalRotation(glm::angleAxis(angle_, ts::Vec3(1, 0, 0)));
}
