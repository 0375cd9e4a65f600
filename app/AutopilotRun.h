#pragma once
// The built-in driver's runs: one level (a line saying how it went) or all of them,
// several levels at once in child processes with data folders of their own.
#include <string>

#include "app/Headless.h"

namespace ts {

class Runtime;

struct LevelOutcome {
    int level = 0;
    bool decided = false, won = false;
    int crashes = 0;
    double gameTime = 0;
    std::string line() const;  // "level 12: won, crashes 1, time 41.52 s"
};

// Puts the built-in driver on the live vehicle of the loaded driving scene.
// False (with the reason) when there is no live vehicle or no path for the level.
bool engageAutopilot(Runtime& rt, int level, std::string& why);
void disengageAutopilot(Runtime& rt);
// Reads the outcome of the level being played.
LevelOutcome levelOutcome(Runtime& rt, int level);

int runAllLevels(const RunOptions& opt);

}  // namespace ts
