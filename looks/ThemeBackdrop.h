#pragma once
// The theme picked in the settings' carousel, shown where a player sees it: the menu's
// backdrops take that theme's picture as soon as the carousel settles on it.
#include <string>
#include <vector>

#include "frontend/swipe.h"
#include "platform/Component.h"
#include "platform/Widgets.h"

class ThemeBackdrop : public ts::Component {
public:
    swipe* selector = nullptr;
    std::vector<std::string> pictures;     // one per carousel item
    std::vector<ts::Image*> backdrops;
    void update() override;
    int shown() const { return shown_; }   // the item whose picture the backdrops show, -1 none yet

private:
    int shown_ = -1;
};
