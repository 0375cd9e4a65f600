/*
 * Tags the first child "pole" and starts an endless ping-pong rotation, which runs even when there
 * is no child.
 */
#include "props/plank.h"

#include "platform/Log.h"
#include "platform/Tween.h"

void plank::start() {
    if (ts::SceneObject* board = object().child(0)) board->setTag("pole");
    else ts::Log::error("plank " + object().path() + " has no board (child 0) to tag");
    ts::Tween::rotateTo(object(), {.z = kTargetZ, .speed = kSpeed, .loop = ts::Loop::PingPong, .delay = kDelay});
}
