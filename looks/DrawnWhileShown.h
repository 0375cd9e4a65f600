#pragma once
// Draws a camera only while the screen it shows through is up: the main menu's orbit is
// seen through the main panel's veil alone, and the menu's other screens cover it whole.
// Only the camera's drawing follows; its object, and what moves it, go on as before.
#include "platform/Component.h"

namespace ts {
class Camera;
}

class DrawnWhileShown : public ts::Component {
public:
    ts::Camera* camera = nullptr;
    ts::SceneObject* panel = nullptr;  // the screen it is seen through

    void lateUpdate() override;
};
