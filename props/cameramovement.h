#pragma once
// One-finger drag orbit: dragging across the screen turns `cam` about the world up
// axis around `target` (the full width: 180 degrees, right: positive) and keeps it
// `distanceToTarget` behind the target along its own forward axis. Only the yaw
// changes. At start-up the engine's multi-touch goes off.
#include <cstdint>

#include "platform/Component.h"

namespace ts {
class Camera;
}

class cameramovement : public ts::Component {
public:
    static constexpr float kDegreesPerWidth = 180;

    ts::Camera* cam = nullptr;
    ts::SceneObject* target = nullptr;
    float distanceToTarget = 10;
    ts::Vec3 previousPosition{0.0f};  // viewport coordinates of the last pointer position
    bool isonce = false;              // a drag is under way

    void start() override;
    void update() override;

private:
    uint64_t seenPresses_ = 0, seenReleases_ = 0;
};
