// Game code reaching for Bullet directly. Must not compile.
#include <btBulletDynamicsCommon.h>

#include "platform/Physics.h"

int probeBullet() { return int(sizeof(btVector3)); }
