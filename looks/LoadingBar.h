#pragma once
// A bar filling from left to right over `seconds` of real time while its panel shows.
#include "platform/Component.h"
#include "platform/Widgets.h"

class LoadingBar : public ts::Component {
public:
    float seconds = 2;
    ts::UiRect* fillRect = nullptr;  // the bar's fill; its width grows from 0 to `width`
    float width = 0;

    void onEnable() override;
    void update() override;

private:
    float shown_ = 0;
};
