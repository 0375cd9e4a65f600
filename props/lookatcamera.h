#pragma once
// A flat sign or label that always faces the way the camera looks: its world rotation
// follows the camera that was the main one at start-up (a later main camera is not
// followed).
#include "platform/Component.h"

namespace ts {
class Camera;
}

class lookatcamera : public ts::Component {
public:
    ts::Camera* m_Camera = nullptr;

    void start() override;
    void update() override;
};
