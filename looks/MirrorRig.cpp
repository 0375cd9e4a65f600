/*
 * Copies the live car's pose, then matches the cameras to their views.
 */
#include "looks/MirrorRig.h"

#include "looks/LiveCar.h"

void MirrorRig::lateUpdate() {
    // With no live car, the rig keeps its last pose.
    if (ts::SceneObject* car = looks::liveCar()) {
        object().setPosition(car->position());
        object().setRotation(car->rotation());
    }
    if (frontCam) frontCam->setEnabled(frontView && frontView->activeInHierarchy());
    if (backCam) backCam->setEnabled(backView && backView->activeInHierarchy());
}
