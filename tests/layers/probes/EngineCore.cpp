// Game code reaching for the runtime behind platform/. Must not compile.
#include "engine/core/Runtime.h"

int probeEngineCore() { return int(sizeof(ts::Runtime*)); }
