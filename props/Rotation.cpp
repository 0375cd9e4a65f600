#include "props/Rotation.h"

using namespace ts;

void Rotation::start() {
    const Vec3 angles = object().eulerAngles();
    x = angles.y;
    y = angles.x;
}

void Rotation::lateUpdate() {
    if (!target) return;
    // A destroyed target is freed at the end of this frame: let go of it now.
    if (target->destroyed()) {
        target = nullptr;
        return;
    }
    x += kDegreesPerFrame;
    const Quat rot = quatFromEuler({y, x, 0});
    object().setRotation(rot);
    object().setPosition(target->position() + rot * Vec3(0, 1, -distance));
}
