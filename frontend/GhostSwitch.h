#pragma once
// The settings' switch of the ghost car: while on, the best run of a level drives as a
// see-through car beside the player's in later attempts. Stored under "ghostCar", written
// only when pressed; absent reads on.
#include "platform/Component.h"
#include "platform/Widgets.h"

class GhostSwitch : public ts::Component {
public:
    ts::TextLabel* caption = nullptr;  // set in the scene: "GHOST CAR: ON" / "GHOST CAR: OFF"

    static bool on();
    void start() override;
    void OnClickGhost();

private:
    void show();
};
