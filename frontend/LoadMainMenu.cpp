/*
 * Schedules a delayed call at start that loads scene 1.
 */
#include "frontend/LoadMainMenu.h"

#include "platform/Engine.h"

void LoadMainMenu::start() { invoke(&LoadMainMenu::LoadMain, kWaitSeconds); }

void LoadMainMenu::LoadMain() { ts::Scenes::load(1); }
