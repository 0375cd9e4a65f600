#include <cmath>

#include "platform/Engine.h"
#include "platform/Vehicle.h"

namespace ts {
namespace {

struct Pose {
    Vec3 position;
    Vec3 lookAt;
};

Pose targetPose(const ChaseCamera& cam, const SceneObject& car) {
    Vec3 fwd = car.forward();
    fwd.y = 0;
    float len = glm::length(fwd);
    fwd = len > 1e-4f ? fwd / len : Vec3(0, 0, 1);
    if (cam.orbit && cam.orbitYaw != 0) fwd = glm::angleAxis(glm::radians(cam.orbitYaw), Vec3(0, 1, 0)) * fwd;
    Vec3 base = car.position();
    return {base - fwd * cam.distance + Vec3(0, cam.height, 0), base + Vec3(0, cam.lookHeight, 0)};
}

void aim(SceneObject& o, Vec3 from, Vec3 at) {
    Vec3 dir = at - from;
    if (glm::length(dir) < 1e-4f) return;
    o.setRotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace

void ChaseCamera::start() { snap(); }

void ChaseCamera::snap() {
    VehicleController* car = VehicleController::live();
    if (!car) return;
    Pose p = targetPose(*this, car->object());
    object().setPosition(p.position);
    aim(object(), p.position, p.lookAt);
    placed_ = true;
    lastCar_ = car->object().position();
}

void ChaseCamera::lateUpdate() {
    VehicleController* car = VehicleController::live();
    if (!car) return;
    // A car that jumped (start pose, respawn) is picked up at once.
    if (!placed_ || glm::distance(car->object().position(), lastCar_) > 5.0f) {
        snap();
        lastCar_ = car->object().position();
        return;
    }
    lastCar_ = car->object().position();
    const float dt = float(Time::deltaTime());
    // Without orbit the view swings back behind the car.
    if (!orbit) orbitYaw *= std::exp(-3.0f * dt);
    Pose p = targetPose(*this, car->object());
    float k = 1.0f - std::exp(-smoothing * dt);
    Vec3 pos = glm::mix(object().position(), p.position, k);
    object().setPosition(pos);
    aim(object(), pos, p.lookAt);
}

}  // namespace ts
