#pragma once
// Runs the game as the command line asks: headless on a fixed frame time, in a window
// when there is one, the offscreen demo when there is none, or every level in turn.
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/DeviceConfig.h"
#include "services/StandInSettings.h"

namespace ts {

class Runtime;

struct RunOptions {
    bool headless = false;
    std::filesystem::path dataDir;
    std::filesystem::path script;
    int level = -1;    // -1: start at the boot scene
    int vehicle = -1;  // -1: keep "SelectedPlayer"
    bool anyVehicle = false;  // drive --vehicle even if it was never bought
    double dt = 1.0 / 60.0;
    long frames = -1;
    double seconds = -1;
    DeviceConfig device;
    services::StandInSettings ads;  // the stand-in ad networks and analytics service
    bool verbose = false;
    bool autopilot = false;
    bool allLevels = false;
    int jobs = 0;
    bool stats = false;
    std::filesystem::path record;  // --record: the run is written here at the end
    std::filesystem::path replay;  // --replay: this recorded run is played back
    std::string program;
    // Headless runs: called once the session is set up, before the first scene loads
    // (harnesses watch a run through it).
    std::function<void(Runtime&)> onSession;
};

// When the process started, for the start-to-first-frame figure of --stats.
void markProcessStart();

int runGame(const RunOptions& opt);

}  // namespace ts
