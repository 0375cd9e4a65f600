#pragma once
// The game's three scenes by build index.
namespace ts::content {

constexpr int kBootScene = 0, kMenuScene = 1, kDrivingScene = 2;

void buildBootScene();
void buildMenuScene();
void buildDrivingScene();

// For measurements: only level n's course gets its content (-1: every course).
void setCourseFilter(int level);
int courseFilter();

// Registers the three scenes with the current runtime.
void registerScenes();

}  // namespace ts::content
