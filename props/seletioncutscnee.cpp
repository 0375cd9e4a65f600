/*
 * Gives the two cameras opposite active states; a wrong count or a null entry changes neither.
 */
#include "props/seletioncutscnee.h"

#include "platform/Log.h"

using namespace ts;

void seletioncutscnee::show(bool first) {
    if (cams.size() != 2 || !cams[0] || !cams[1]) {
        Log::error("seletioncutscnee on " + object().path() + " needs two cameras");
        return;
    }
    cams[0]->setActive(first);
    cams[1]->setActive(!first);
}
