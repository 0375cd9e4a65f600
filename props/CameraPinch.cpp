/*
 * Turns the change in distance between two touches into a zoom, keeping no gesture state from
 * frame to frame. start() finds both cameras and update() works on those pointers. Without a chase
 * camera update() does nothing; without a main camera it can only turn the orbit on.
 */
#include "props/CameraPinch.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "props/MainCamera.h"

using namespace ts;

void CameraPinch::start() {
    myCam = mainCamera();
    myVehicleCamera = sibling<ChaseCamera>();
    if (!myCam) Log::error("CameraPinch on " + object().path() + " found no main camera");
    if (!myVehicleCamera) Log::error("CameraPinch on " + object().path() + " has no chase camera beside it");
}

void CameraPinch::update() {
    if (!myVehicleCamera) return;
    const Touch* pair[2] = {nullptr, nullptr};
    int count = 0;
    for (const Touch& t : Touches::current()) {
        if (t.onWidget) continue;
        if (count < 2) pair[count] = &t;
        // Counted past two so that a third finger ends the pinch.
        ++count;
    }
    if (count != 2) {
        myVehicleCamera->orbit = true;
        return;
    }
    if (!myCam) return;
    const Touch& t0 = *pair[0];
    const Touch& t1 = *pair[1];
    // A position less its delta is where the finger was last frame: 300 units apart then and 280
    // now gives a diff of 20.
    const float before = glm::length((t0.position - t0.delta) - (t1.position - t1.delta));
    const float now = glm::length(t0.position - t1.position);
    const float diff = before - now;  // positive when the fingers close
    if (myCam->orthographic) {
        myCam->orthographicSize = std::max(myCam->orthographicSize + diff * orthoZoomSpeed, kMinOrthoSize);
    } else {
        const float fov = myCam->fieldOfView + diff * perspectiveZoomSpeed * float(Time::deltaTime());
        myCam->fieldOfView = std::clamp(fov, kMinFieldOfView, kMaxFieldOfView);
    }
    myVehicleCamera->orbit = false;
}
