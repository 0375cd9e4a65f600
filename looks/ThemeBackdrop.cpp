/*
 * Hands the chosen theme's picture to the backdrops when the carousel's item changes.
 */
#include "looks/ThemeBackdrop.h"

void ThemeBackdrop::update() {
    if (!selector) return;
    const int s = selector->itemAt(selector->scroll_pos);
    // An out-of-range item leaves the backdrops as they were.
    if (s < 0 || s >= int(pictures.size()) || s == shown_) return;
    shown_ = s;
    for (ts::Image* img : backdrops)
        if (img) img->picture = pictures[size_t(s)];
}
