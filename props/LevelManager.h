#pragma once
// A placeholder component of the course content: it has no behaviour.
#include "platform/Component.h"

class LevelManager : public ts::Component {};
