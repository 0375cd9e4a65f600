/*
 * Restarts on enable, then widens the fill in step with elapsed time.
 */
#include "looks/LoadingBar.h"

#include <algorithm>

#include "platform/Engine.h"

void LoadingBar::onEnable() { shown_ = 0; }

void LoadingBar::update() {
    shown_ += float(ts::Time::unscaledDeltaTime());
    // The floor keeps a zero `seconds` from dividing by zero.
    if (fillRect) fillRect->size.x = width * std::min(1.0f, shown_ / std::max(0.01f, seconds));
}
