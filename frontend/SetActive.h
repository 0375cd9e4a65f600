#pragma once
// Shows or hides an object the panels may not have been given (nullptr: nothing to do).
#include "platform/SceneObject.h"

inline void setActive(ts::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
