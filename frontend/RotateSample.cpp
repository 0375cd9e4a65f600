/*
 * Starts one endless back-and-forth tween on the object's z rotation, so the component needs no
 * per-frame update.
 */
#include "frontend/RotateSample.h"

#include "platform/Tween.h"

void RotateSample::start() {
    ts::Tween::rotateBy(object(), {.z = 0.04f,
                                   .ease = ts::Ease::InExpo,
                                   .speed = 100,
                                   .loop = ts::Loop::PingPong,
                                   .delay = 0.1f});
}
