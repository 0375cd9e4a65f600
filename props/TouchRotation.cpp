/*
 * Turns the object about the target in each frame unless a press that landed on it is still held.
 * The update compares the pointer's running press and release counts with the last ones it saw,
 * casts a ray only when a new press came, and makes a turn step while IsTouchOn is false.
 */
#include "props/TouchRotation.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Pointer.h"
#include "props/MainCamera.h"

using namespace ts;

bool TouchRotation::hitsMe(Vec2 canvasPoint) const {
    Camera* cam = mainCamera();
    if (!cam) return false;
    const ViewRay ray = rayThrough(*cam, canvasPoint);
    auto hit = Physics::raycast(ray.origin, ray.direction, cam->farClip);
    // The ray may strike a child's collider, so the walk climbs the parents; a miss starts at null
    // and ends at once.
    for (SceneObject* o = hit ? hit->object : nullptr; o; o = o->parent())
        if (o == &object()) return true;
    return false;
}

void TouchRotation::update() {
    if (!counted_) {  // presses from before the first frame are not this component's
        counted_ = true;
        seenPresses_ = Pointer::presses();
        seenReleases_ = Pointer::releases();
    }
    if (Pointer::presses() != seenPresses_) held_ = hitsMe(Pointer::position());
    if (held_ && Pointer::down()) IsTouchOn = true;
    // Tested after the press, so a press and release within one frame leave the object free.
    if (Pointer::releases() != seenReleases_ && held_) {
        IsTouchOn = false;
        held_ = Pointer::down();  // pressed again in the same frame
    }
    seenPresses_ = Pointer::presses();
    seenReleases_ = Pointer::releases();
    if (!IsTouchOn) AutoRotate();
}

void TouchRotation::AutoRotate() {
    if (!target) {
        if (!warned_) Log::error("TouchRotation on " + object().path() + " has no target");
        warned_ = true;
        return;
    }
    const Quat turn = glm::angleAxis(glm::radians(speed * float(Time::deltaTime())), Vec3(0, 1, 0));
    const Vec3 centre = target->position();
    // Offset and orientation take the same turn, so the object keeps its distance and the same
    // side towards the target.
    object().setPosition(centre + turn * (object().position() - centre));
    object().setRotation(turn * object().rotation());
}
