#pragma once
// The level list of the menu. The chosen level travels to the driving scene in Level_No.
#include "platform/Component.h"

class LevelSelection : public ts::Component {
public:
    // The level being played, 1..100; 0 until a level is chosen in this run.
    static int Level_No;
};
