#include "app/Headless.h"

#include <cstdio>
#include <optional>
#include <iostream>

#include "app/GameSetup.h"
#include "app/ScriptPlayer.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"

namespace ts {

namespace {

void startScene(Runtime& rt, const RunOptions& opt) {
    if (opt.level >= 0) {
        game::setLevelNo(opt.level);
        if (opt.vehicle >= 0) rt.prefs().setInt("SelectedPlayer", opt.vehicle);
        rt.loadSceneNow(content::kDrivingScene);
    } else {
        rt.loadSceneNow(content::kBootScene);
    }
}

bool bounded(const RunOptions& opt, uint64_t frames, double seconds) {
    if (opt.frames >= 0 && long(frames) >= opt.frames) return true;
    if (opt.seconds >= 0 && seconds + 1e-9 >= opt.seconds) return true;
    return false;
}

}  // namespace

int runHeadless(const RunOptions& opt) {
    game::Setup setup;
    setup.dataDir = opt.dataDir.empty() ? game::defaultDataDir() : opt.dataDir;
    setup.device = opt.device;
    std::optional<ScriptPlayer> script;
    if (!opt.script.empty()) {
        try {
            script = ScriptPlayer::fromFile(opt.script);
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    game::Session session(setup);
    Runtime& rt = session.runtime();
    startScene(rt, opt);

    uint64_t frames = 0;
    double seconds = 0;
    try {
        for (;;) {
            if (script && !script->waiting() && !script->runLines(rt)) break;
            if (!script && bounded(opt, frames, seconds)) break;
            if (rt.quitRequested) break;
            rt.frame(opt.dt);
            ++frames;
            seconds += opt.dt;
            if (script) script->frameDone(opt.dt);
            if (!script && opt.frames < 0 && opt.seconds < 0 && rt.quitRequested) break;
        }
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}

int runGame(const RunOptions& opt) {
    LogCapture::setEchoLevel(opt.verbose ? 0 : 1);
    if (!opt.headless) {
        RunOptions demo = opt;
        std::fprintf(stderr, "tightspot: no game window in this build yet; running the driving scene headless\n");
        demo.headless = true;
        if (demo.level < 0 && demo.script.empty()) demo.level = 1;
        if (demo.frames < 0 && demo.seconds < 0 && demo.script.empty()) demo.seconds = 10;
        int rc = runHeadless(demo);
        std::fprintf(stderr, "tightspot: headless run finished\n");
        return rc;
    }
    return runHeadless(opt);
}

}  // namespace ts
