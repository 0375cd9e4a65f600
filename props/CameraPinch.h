#pragma once
// Two-finger pinch zoom of the driving scene's camera. Fingers moving apart zoom in
// (a smaller field of view, or orthographic size); the chase camera's orbit option is
// off in frames with exactly two fingers and on in every other frame. Only fingers
// that did not go down on an interface widget count, so steering with one thumb while
// holding the gas with the other neither zooms nor stops the orbit.
#include "platform/Component.h"

namespace ts {
class Camera;
class ChaseCamera;
}  // namespace ts

class CameraPinch : public ts::Component {
public:
    static constexpr float kMinFieldOfView = 49.1f, kMaxFieldOfView = 99.1f;  // degrees
    static constexpr float kMinOrthoSize = 0.1f;

    float perspectiveZoomSpeed = 0.5f;  // degrees per canvas unit, times the frame time
    float orthoZoomSpeed = 0.5f;        // world units per canvas unit
    ts::Camera* myCam = nullptr;                // the main camera, found at start-up
    ts::ChaseCamera* myVehicleCamera = nullptr; // the chase camera on this object

    void start() override;
    void update() override;
};
