#pragma once
// A panel over the world it hides (pause, won, lost): as it comes up, before the game
// hides the course and the car, the world is kept as it is, and the panel's picture (the
// world snapshot) shows it dimmed and soft behind its card.
#include "platform/Component.h"

class WorldBackdrop : public ts::Component {
public:
    void onEnable() override;
};
