#pragma once
// The level list of the menu. The chosen level travels to the driving scene in Level_No.
#include <string>
#include <vector>

#include "platform/Component.h"

class LevelSelection : public ts::Component {
public:
    // The level being played, 1..100; 0 until a level is chosen in this run.
    static int Level_No;

    // The level buttons in level order (entry i is level i + 1); each one's first
    // child carries its label. Implemented in frontend/LevelSelection.cpp.
    std::vector<ts::SceneObject*> levels;
    std::string spriteUnlockedLevel;  // picture of the next level to play

    void wake() override;
    void start() override;

    void LevelStatus();
    void onClickLevel(int Levels);
    void onClickBack();
    void OnClickNext();
};
