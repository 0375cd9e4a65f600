/*
 * Derives the offset from total game time instead of adding steps: at 3 s and speed 0.5 it is 1.5.
 */
#include "props/movetexture.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Rendering.h"

using namespace ts;

void movetexture::start() {
    rend = sibling<MeshRenderer>();
    if (!rend) Log::error("movetexture on " + object().path() + " has no renderer");
}

void movetexture::update() {
    if (!rend) return;
    rend->material()->mainTextureOffset = {0, float(Time::time() * scrollSpeed)};
}
