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
    // On each button (entry i is level i + 1): the level's best, shown once it has one.
    // Children: three star images ("Star0".."Star2") and a text label ("Time").
    std::vector<ts::SceneObject*> bests;
    std::string starOn = "star", starOff = "star_empty";

    void wake() override;
    void start() override;

    void LevelStatus();
    void showBests();
    void onClickLevel(int Levels);
    void onClickBack();
    void OnClickNext();
};
