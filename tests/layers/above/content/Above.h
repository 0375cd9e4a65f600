#pragma once
#include "gameplay/GameManager.h"
#include "engine/core/Runtime.h"
#include "tools/coursedata/CourseGen.h"           // BAD
#include "app/GameSetup.h"                        // BAD
