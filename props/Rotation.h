#pragma once
// Slow orbit rig: after every frame's updates the rig turns 0.2 degrees of yaw about
// `target` (per rendered frame, so faster at higher frame rates), keeping its start
// pitch, and sits one unit up and `distance` back from the target along its own axes.
#include "platform/Component.h"

class Rotation : public ts::Component {
public:
    static constexpr float kDegreesPerFrame = 0.2f;

    ts::SceneObject* target = nullptr;
    float distance = 10;
    float x = 0;  // yaw, degrees
    float y = 0;  // pitch, degrees

    void start() override;
    void lateUpdate() override;
};
