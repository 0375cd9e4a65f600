// Game code reaching for the engine's physics behind platform/Physics.h. Must not compile.
#include "engine/physics/PhysicsWorld.h"

int probeEnginePhysics() { return int(sizeof(ts::PhysicsWorld*)); }
