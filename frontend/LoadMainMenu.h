#pragma once
// A timed loader: the scene that carries it goes to the main menu 4 s after it starts.
#include "platform/Component.h"

class LoadMainMenu : public ts::Component {
public:
    static constexpr double kWaitSeconds = 4;
    void start() override;
    void LoadMain();
};
