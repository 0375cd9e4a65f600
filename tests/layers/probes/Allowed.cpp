// Game code as it should be: platform/ and other game folders only. Must compile.
#include <string>

#include "gameplay/GameManager.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"

int probeAllowed() { return int(sizeof(ts::SceneObject*)); }
