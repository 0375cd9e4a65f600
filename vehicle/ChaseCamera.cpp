/*
 * Keeps the camera behind and above the live car, looking at a point over it. Each late update
 * eases an unobstructed position towards the target pose, then place() shortens the line from the
 * look point to it where something is in the way. snap() skips the easing, for the start and for
 * jumps.
 */
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"

namespace ts {
namespace {

struct Pose {
    Vec3 position;
    Vec3 lookAt;
};

// The heading is flattened, so pitch and roll of the car don't swing the camera. A car pointing
// straight up or down has no heading left and +Z stands in.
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
    // Normalizing a zero vector would give NaN, so the old rotation stays.
    if (glm::length(dir) < 1e-4f) return;
    o.setRotation(glm::quatLookAtLH(glm::normalize(dir), Vec3(0, 1, 0)));
}

}  // namespace

void ChaseCamera::start() { snap(); }

void ChaseCamera::place(Vec3 free, Vec3 look, float ease) {
    // Only the unobstructed position is carried over to the next frame's easing; the shortened one
    // goes to the object alone. With 6 wanted and a hit at 4, reach_ drops to 4 at once; when the
    // way clears, an ease of 0.1 gives 4.2 next.
    free_ = free;
    Vec3 d = free - look;
    const float want = glm::length(d);
    float allowed = want;
    if (want > 1e-3f)
        if (auto hit = sweeper_.sphereCast(look, clearance, d, want)) allowed = std::max(0.0f, hit->distance);
    // In at once, so no frame shows the inside of a wall; back out smoothly.
    if (reach_ < 0 || allowed < reach_) reach_ = allowed;
    else reach_ += (allowed - reach_) * ease;
    reach_ = std::min(reach_, want);
    const Vec3 at = want > 1e-3f ? look + d * (reach_ / want) : free;
    object().setPosition(at);
    aim(object(), at, look);
}

void ChaseCamera::snap() {
    VehicleController* car = VehicleController::live();
    if (!car) return;
    Pose p = targetPose(*this, car->object());
    // A negative reach makes place() take the allowed distance without easing.
    reach_ = -1;
    place(p.position, p.lookAt, 1);
    placed_ = true;
    lastCar_ = car->object().position();
}

void ChaseCamera::lateUpdate() {
    VehicleController* car = VehicleController::live();
    if (!car) return;
    // A car that jumped (start pose, respawn) is picked up at once.
    if (!placed_ || glm::distance(car->object().position(), lastCar_) > 5.0f) {
        snap();
        return;
    }
    lastCar_ = car->object().position();
    const float dt = float(Time::deltaTime());
    // Without orbit the view swings back behind the car.
    if (!orbit) orbitYaw *= std::exp(-3.0f * dt);
    Pose p = targetPose(*this, car->object());
    // The exponential makes the easing depend on elapsed time, not on the frame rate.
    float k = 1.0f - std::exp(-smoothing * dt);
    place(glm::mix(free_, p.position, k), p.lookAt, k);
}

}  // namespace ts
