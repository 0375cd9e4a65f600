#pragma once
// Wires the game into a runtime: the store, the scenes, the engine systems and the
// operations that scripts can call.
#include <filesystem>
#include <memory>

#include "app/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/store/DataFolderLock.h"
#include "services/StandInSettings.h"

namespace ts {
class RunKeeper;
}

namespace ts::game {

struct Setup {
    std::filesystem::path dataDir;  // empty: the store lives in memory only
    DeviceConfig device;
    bool physics = true;  // false: no physics world (measurements)
    bool adStandIns = true;  // the stand-in ad networks and analytics service, wired in
    services::StandInSettings ads;
};

// Everything one run needs besides the runtime: engine systems live here. A session with a
// data folder holds it for itself (DataFolderLock): a second one on the same folder throws
// DataFolderInUse.
class Session {
public:
    explicit Session(const Setup& setup);
    ~Session();
    Runtime& runtime() { return *rt_; }
    // The recorder of every drive and keeper of each level's best run.
    RunKeeper& runs();

private:
    struct Systems;
    std::unique_ptr<DataFolderLock> folderLock_;  // first in, last out: held while the store is open
    bool logFile_ = false;                        // this session opened the log file
    std::unique_ptr<Runtime> rt_;
    std::unique_ptr<Systems> systems_;
};

// The platform's per-user data folder for the game.
std::filesystem::path defaultDataDir();

void setLevelNo(int level);
int levelNo();
Json globalsJson();
Json analyticsJson();
Json adsJson();
// Adds the vehicle, camera, physics and bridge parts of the dump.
void addGameDumpSections();
// Adds adState and analyticsService (called by addGameDumpSections).
void addAdsDumpSection();

}  // namespace ts::game
