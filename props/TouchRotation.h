#pragma once
// Turntable: turns its object about the world up axis through `target` at `speed`
// degrees per second, and pauses while the player holds the object (a press that
// lands on the object's collider, through the main camera, until the release).
#include <cstdint>

#include "platform/Component.h"

class TouchRotation : public ts::Component {
public:
    bool IsTouchOn = false;  // the player is holding the object
    ts::SceneObject* target = nullptr;
    float speed = 0;  // degrees per second

    void update() override;
    // One turn step of this frame's duration.
    void AutoRotate();

private:
    bool hitsMe(ts::Vec2 canvasPoint) const;
    uint64_t seenPresses_ = 0, seenReleases_ = 0;
    bool held_ = false;  // the press went down on the object
    bool counted_ = false;
    bool warned_ = false;  // a missing target is logged once
};
