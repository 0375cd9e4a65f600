/*
 * Runs the fade as a routine that lowers the opacity of the sibling Image after each wait.
 */
#include "props/fadeout.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

using namespace ts;

void fadeout::onEnable() { startRoutine(FadeImage(true)); }

Routine fadeout::FadeImage(bool fadeAway) {
    if (!fadeAway) co_return;
    Image* picture = sibling<Image>();
    if (!picture) {
        Log::error("fadeout on " + object().path() + " has no picture to fade");
        co_return;
    }
    float a = 1;
    for (;;) {
        picture->colour = {1, 1, 1, a};
        co_await WaitSeconds{kStep};
        // Takes off the frame's duration, not kStep: with frames of 0.02 s the opacity goes 1,
        // 0.98, 0.96.
        a -= float(Time::deltaTime());
        if (a < 0) co_return;
    }
}
