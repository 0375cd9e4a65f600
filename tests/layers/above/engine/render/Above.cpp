// Includes the layer check must refuse (marked BAD) and must let pass, in an engine folder.
#include <string>
#include "platform/Component.h"
#include "engine/core/Runtime.h"
#include "gameplay/GameManager.h"                 // BAD
#  include "looks/MirrorRig.h"                    // BAD
#include "content/Scenes.h"                       // BAD
#include "app/Dump.h"                             // BAD
