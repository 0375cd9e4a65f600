/*
 * Orbits the camera by the pointer's horizontal movement between frames. A press stores the
 * starting viewport point, each later frame with the pointer down turns the camera by the
 * difference and stores the new point. A release clears isonce, so that the next press stores a
 * fresh start instead of measuring from the old drag.
 */
#include "props/cameramovement.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Pointer.h"
#include "platform/Rendering.h"
#include "props/MainCamera.h"

using namespace ts;

void cameramovement::start() {
    Input::setMultiTouch(false);
    // Presses from before the start are not this component's.
    seenPresses_ = Pointer::presses();
    seenReleases_ = Pointer::releases();
}

void cameramovement::update() {
    const bool pressed = Pointer::presses() != seenPresses_;
    const bool released = Pointer::releases() != seenReleases_;
    seenPresses_ = Pointer::presses();
    seenReleases_ = Pointer::releases();
    if (pressed || Pointer::down()) {
        if (!cam || !target) {
            Log::error("cameramovement on " + object().path() + " has no camera or no target");
            return;
        }
    }
    if (pressed) {
        if (!isonce) {
            const Vec2 v = toViewport(Pointer::position());
            previousPosition = Vec3(v, 0);
            isonce = true;
        }
        Log::info("mouse begin");
    } else if (Pointer::down()) {
        Log::info("mouse drag");
        isonce = true;
        const Vec3 p(toViewport(Pointer::position()), 0);
        SceneObject& eye = cam->object();
        // The order matters: from the target's position the camera turns, then backs off along its
        // new forward axis, which keeps the target straight ahead.
        eye.setPosition(target->position());
        // A drag from 0.5 to 0.75 of the width gives 0.25 * 180 = 45 degrees.
        const float yaw = (p.x - previousPosition.x) * kDegreesPerWidth;
        eye.setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) * eye.rotation());
        eye.setPosition(eye.position() - eye.forward() * distanceToTarget);
        previousPosition = p;
    }
    if (released) {
        isonce = false;
        Log::info("Pressed left click.");
    }
}
