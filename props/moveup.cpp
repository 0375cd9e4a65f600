/*
 * Tags the object "pole" and starts an endless ping-pong tween of its height.
 */
#include "props/moveup.h"

#include "platform/Tween.h"

void moveup::start() {
    object().setTag("pole");
    ts::Tween::moveTo(object(), {.y = movedownpoint, .speed = kSpeed, .loop = ts::Loop::PingPong, .delay = delay});
}
