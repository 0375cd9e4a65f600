/*
 * Sets the mesh's visibility from the light in each frame, looking the light up anew, so one added
 * later is picked up.
 */
#include "props/lightscript.h"

#include "platform/Log.h"
#include "platform/Rendering.h"

using namespace ts;

void lightscript::update() {
    const Light* light = sibling<Light>();
    if (!light || !brakelight) {
        if (!warned_) Log::error("lightscript on " + object().path() + " needs a light and a brake-light mesh");
        warned_ = true;
        return;
    }
    brakelight->setEnabled(light->intensity > 0);
}
