#include "looks/WorldBackdrop.h"

#include "platform/Rendering.h"

void WorldBackdrop::onEnable() {
    if (ts::WorldSnapshot::take) ts::WorldSnapshot::take();
}
