/*
 * Takes a world snapshot on enable, provided a snapshot function is set.
 */
#include "looks/WorldBackdrop.h"

#include "platform/WorldSnapshot.h"

void WorldBackdrop::onEnable() {
    if (ts::WorldSnapshot::take) ts::WorldSnapshot::take();
}
