#pragma once
// Level buttons look locked, open or next by their state: the level list sets
// interactable and marks only the next one with its own picture; a glow beats around it.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Widgets.h"

class LevelLooks : public ts::Component {
public:
    std::vector<ts::SceneObject*> levels;  // the buttons; each one's first child carries its number
    std::string nextPicture;               // the picture the level list gives the next level
    std::string openPicture = "level_open";
    std::string lockedPicture = "level_locked";
    ts::Color textColour{1, 1, 1, 1};
    ts::Color nextTextColour{1, 1, 1, 1};
    ts::UiRect* marker = nullptr;  // the glow, in the buttons' parent

    void update() override;
};
