/*
 * Schedules a single delayed call, so the angles are read when the delay ends.
 */
#include "props/setcamerarot.h"

using namespace ts;

void setcamerarot::start() { invoke(&setcamerarot::setrotation, kDelay); }

void setcamerarot::setrotation() {
    const Vec3 local = object().localEulerAngles();
    object().setEulerAngles({camXrot, local.y, local.z});
}
