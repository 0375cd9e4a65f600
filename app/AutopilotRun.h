#pragma once
// The built-in driver on the live vehicle, and how the level it plays went.
#include <memory>
#include <string>

#include "vehicle/AutopilotPath.h"

namespace ts {

class Runtime;

struct LevelOutcome {
    int level = 0;
    bool decided = false, won = false;
    int crashes = 0;
    double gameTime = 0;
    std::string line() const;  // "level 12: won, crashes 1, time 41.52 s"
};

// Puts the built-in driver on the live vehicle of the loaded driving scene, working the
// controls with `hands` (directly when null). False (with the reason) when there is no
// live vehicle or no path for the level.
bool engageAutopilot(Runtime& rt, int level, std::string& why,
                     std::shared_ptr<vehicle::AutopilotHands> hands = nullptr);
void disengageAutopilot(Runtime& rt);
// Reads the outcome of the level being played.
LevelOutcome levelOutcome(Runtime& rt, int level);

}  // namespace ts
