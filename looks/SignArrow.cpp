/*
 * Just before a camera draws the sign, works out the arrow's angle from the eye cached at start,
 * feeding the last angle back in as the fallback.
 */
#include "looks/SignArrow.h"

#include <cmath>

#include "platform/Rendering.h"
#include "props/MainCamera.h"

using namespace ts;

void SignArrow::start() { eye = mainCamera(); }

float SignArrow::signAngle(Quat eye, Vec3 from, Vec3 to, float keep) {
    // The eye's heading on the ground; looking straight down, the top of the view is ahead.
    Vec3 ahead = eye * Vec3(0, 0, 1);
    ahead.y = 0;
    if (glm::length(ahead) < 1e-4f) ahead = eye * Vec3(0, 1, 0), ahead.y = 0;
    if (glm::length(ahead) < 1e-4f) return keep;
    ahead = glm::normalize(ahead);
    const Vec3 right = glm::cross(Vec3(0, 1, 0), ahead);
    const Vec3 d = to - from;
    // With the eye facing +Z, a target 3 to the right and 3 ahead gives across 3, up 3: 45
    // degrees.
    const float across = glm::dot(d, right), up = glm::dot(Vec3(d.x, 0, d.z), ahead) + d.y;
    // Height can cancel distance: 2 ahead but 2 below leaves up at 0.
    if (std::abs(across) < 1e-5f && std::abs(up) < 1e-5f) return keep;
    return glm::degrees(std::atan2(up, across));
}

void SignArrow::beforeRender(Camera& /*camera*/) { point(); }

void SignArrow::point() {
    if (!eye) return;
    degrees_ = signAngle(eye->object().rotation(), object().position(), target, degrees_);
    object().setLocalRotation(glm::angleAxis(glm::radians(degrees_), Vec3(0, 0, 1)));
}
