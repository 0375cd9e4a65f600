#pragma once
// Pauses the driving scene when the player leaves it: the window loses focus or the app
// goes to the background while the in-play panel shows. The scene's own pause operation
// does it, so coming back finds the pause panel; the won, lost, pause and settings panels
// are left as they are.
#include "platform/Component.h"

class GameManager;

class PauseWhenAway : public ts::Component {
public:
    GameManager* manager = nullptr;  // set in the scene

    void update() override;

private:
    bool wasFocused_ = true;
};
