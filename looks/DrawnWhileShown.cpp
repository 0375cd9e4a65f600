/*
 * Copies the panel's visibility to the camera each frame, writing only on a change.
 */
#include "looks/DrawnWhileShown.h"

#include "platform/Rendering.h"

void DrawnWhileShown::lateUpdate() {
    if (!camera || !panel) return;
    const bool shown = panel->activeInHierarchy();
    if (camera->enabled() != shown) camera->setEnabled(shown);
}
