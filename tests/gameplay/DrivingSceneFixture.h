#pragma once
// The game's driving scene on a fixture runtime, with a stand-in for the menu it goes
// back to.
#include "GameFixture.h"
#include "content/Scenes.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelSelection.h"

struct DrivingSceneFixture : GameFixture {
    DrivingSceneFixture() {
        rt.registerScene(ts::content::kMenuScene, "MainMenu", [] { ts::createObject("MenuStandIn"); });
        rt.registerScene(ts::content::kDrivingScene, "Gameplay", ts::content::buildDrivingScene);
    }

    // Loads the driving scene at level L and runs its first frame (the start steps).
    void startLevel(int L) {
        LevelSelection::Level_No = L;
        rt.loadSceneNow(ts::content::kDrivingScene);
        frames(1);
    }

    GameManager& gm() const { return *GameManager::instance; }
};
