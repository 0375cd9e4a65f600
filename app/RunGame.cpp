#include "app/RunGame.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/MediaSide.h"
#include "app/RunKeeper.h"
#include "app/Runners.h"
#include "platform/FileSystem.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/PrefKeys.h"

namespace ts {

namespace {
constexpr long kOffscreenFrames = 600;
constexpr int kHeadlessMemoryMB = 3072;  // --stats with no display and nothing else to end the run
std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
}  // namespace

void markProcessStart() { g_processStart = std::chrono::steady_clock::now(); }
std::chrono::steady_clock::time_point processStart() { return g_processStart; }

game::Setup sessionSetup(const RunOptions& opt) {
    game::Setup setup;
    setup.dataDir = opt.dataDir.empty() ? game::defaultDataDir() : opt.dataDir;
    setup.device = opt.device;
    setup.ads = opt.ads;
    if (!opt.replay.empty()) setup.dataDir.clear();  // a replay changes no saved state
    if (opt.headless) {
        // Headless runs play the same on every machine: fixed device facts unless told
        // otherwise, and interstitials that close by themselves.
        if (setup.device.memoryMB < 0) setup.device.memoryMB = kHeadlessMemoryMB;
        setup.device.askSystemNetwork = false;
        setup.ads.autoClose = true;
    }
    return setup;
}

void startScene(Runtime& rt, const RunOptions& opt) {
    if (opt.level >= 0) {
        game::setLevelNo(opt.level);
        if (opt.vehicle >= 0) {
            // Vehicle 0 is every player's from the start; the others are bought in the store.
            std::string lock = prefkeys::playerLock(opt.vehicle);
            if (opt.vehicle > 0 && !opt.anyVehicle && rt.prefs().getInt(lock) != 1)
                throw std::runtime_error("--vehicle " + std::to_string(opt.vehicle) +
                                         ": that vehicle was never bought with this saved state (\"" + lock +
                                         "\" is not 1); add --any-vehicle to drive it anyway");
            rt.prefs().setInt(prefkeys::kSelectedPlayer, opt.vehicle);
        }
        rt.loadSceneNow(content::kDrivingScene);
    } else {
        rt.loadSceneNow(content::kBootScene);
    }
}

std::shared_ptr<const RunRecord> readReplay(const RunOptions& opt) {
    if (opt.replay.empty()) return nullptr;
    std::string why;
    std::optional<RunRecord> r = RunKeeper::read(opt.replay, why);
    if (!r) throw std::runtime_error("--replay " + opt.replay.string() + ": " + why);
    return std::make_shared<const RunRecord>(std::move(*r));
}

void startReplay(game::Session& session, std::shared_ptr<const RunRecord> record) {
    Runtime& rt = session.runtime();
    game::setLevelNo(record->level);
    rt.prefs().setInt(prefkeys::kSelectedPlayer, record->vehicle);
    GameManagerGlobal::Instance().carContrlSelected = record->scheme;
    session.runs().playNext(std::move(record));
    rt.loadSceneNow(content::kDrivingScene);
}

bool writeRecord(game::Session& session, const RunOptions& opt) {
    if (opt.record.empty()) return true;
    const RunRecord& r = session.runs().recorder().record();
    std::string why;
    if (r.level < 1 || r.level > 100) why = "no level was driven";
    else if (RunKeeper::write(opt.record, r, why)) return true;
    std::fprintf(stderr, "tightspot: --record %s: %s\n", opt.record.c_str(), why.c_str());
    return false;
}

int runGame(const RunOptions& opt) {
    LogCapture::setEchoLevel(opt.verbose ? 0 : 1);
    if (!opt.dataDir.empty()) checkDataDir(opt.dataDir);
    // Found now, so a missing data folder stops the run before anything starts.
    const std::filesystem::path& data = contentFolder();
    if (opt.verbose) std::fprintf(stderr, "tightspot: data folder %s\n", data.c_str());
    if (opt.allLevels) return runAllLevels(opt);
    if (opt.headless) return runHeadless(opt);
    std::string why;
    const MediaSide* media = mediaSide(&why);
    if (!media) {
        // Not the same as a machine without a display: the installed game is incomplete.
        std::fprintf(stderr, "tightspot: %s\ntightspot: the game cannot open its window without it; reinstall the game, "
                             "or run --headless\n", why.c_str());
        return kExitNoMedia;
    }
    if (media->displayAvailable()) {
        // The window opens at the boot scene, or at the driving scene with --level.
        int rc = media->runWindowedGame(opt, false);
        if (rc != kExitNoWindow) return rc;
    }
    // No window. What was asked for runs offscreen; with nothing asked, the demo plays.
    if (!opt.script.empty() || opt.stats) {
        RunOptions o = opt;
        if (o.script.empty() && o.frames < 0 && o.seconds < 0) {
            o.frames = kOffscreenFrames;
            std::fprintf(stderr, "tightspot: no display; running %ld frames offscreen (--frames N for more)\n", o.frames);
        } else {
            std::fprintf(stderr, "tightspot: no display; running offscreen\n");
        }
        return media->runWindowedGame(o, true);
    }
    return media->runOffscreenDemo(opt);
}

}  // namespace ts
