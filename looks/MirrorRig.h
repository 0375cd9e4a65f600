#pragma once
// The mirror cameras ride on the live car; each draws only while its view is showing
// (every other frame, taking turns: see Camera::refreshEvery).
#include "platform/Component.h"
#include "platform/Rendering.h"

class MirrorRig : public ts::Component {
public:
    ts::Camera* frontCam = nullptr;
    ts::Camera* backCam = nullptr;
    ts::SceneObject* frontView = nullptr;  // the interface's views; a camera draws while its view is active
    ts::SceneObject* backView = nullptr;

    void lateUpdate() override;
};
