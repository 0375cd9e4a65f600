/*
 * Gives the chosen level number its single storage, shared by every user.
 */
#include "gameplay/LevelSelection.h"

int LevelSelection::Level_No = 0;
