#pragma once
// Sends the player to the main menu as soon as it starts.
#include "platform/Component.h"

class testing : public ts::Component {
public:
    static constexpr int kMainMenu = 1;  // build index

    void start() override;
};
