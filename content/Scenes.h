#pragma once
// The game's three scenes by build index.
namespace ts::content {

constexpr int kBootScene = 0, kMenuScene = 1, kDrivingScene = 2;

void buildBootScene();
void buildMenuScene();
void buildDrivingScene();

// Registers the three scenes with the current runtime.
void registerScenes();

}  // namespace ts::content
