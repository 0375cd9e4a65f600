#pragma once
// A flat sign or label that faces the way the camera looks: its world rotation follows
// the camera that was the main one at start-up (a later main camera is not followed).
// It turns as a camera is about to draw it, so where nothing draws (headless) it costs
// nothing.
#include "platform/Component.h"

namespace ts {
class Camera;
}

class lookatcamera : public ts::Component {
public:
    ts::Camera* m_Camera = nullptr;

    void start() override;
    void beforeRender(ts::Camera& camera) override;
    // Takes the camera's rotation now.
    void face();
};
