// The headless run: frames on a fixed frame time, as fast as the machine allows,
// until the script ends, the built-in driver decides the level or the frame budget
// is spent.
#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "app/AutopilotRun.h"
#include "app/CommandLine.h"
#include "app/MediaSide.h"
#include "app/RunKeeper.h"
#include "app/Runners.h"
#include "app/ScriptCommands.h"
#include "app/ScriptPlayer.h"
#include "app/Windowed.h"

namespace ts {

namespace {

constexpr double kAutopilotLimit = 600;  // seconds of game time before a level counts as lost

bool bounded(const RunOptions& opt, uint64_t frames, double seconds) {
    if (opt.frames >= 0 && long(frames) >= opt.frames) return true;
    if (opt.seconds >= 0 && seconds + 1e-9 >= opt.seconds) return true;
    return false;
}

// Frame times of a run and where memory peaked, for --stats.
struct Stats {
    std::vector<double> ms;
    void add(double m) { ms.push_back(m); }
    std::string line() const {
        StatsCollector c;
        for (double m : ms) c.frame(m, 0);
        return c.summary().line();
    }
};

}  // namespace

int runHeadless(const RunOptions& opt) {
    std::optional<ScriptPlayer> script;
    if (!opt.script.empty()) script = ScriptPlayer::fromFile(opt.script);
    if (opt.autopilot && opt.level < 0 && !script)
        throw std::runtime_error("--autopilot needs --level N, --all-levels or a script");
    std::shared_ptr<const RunRecord> replay = readReplay(opt);
    game::Session session(sessionSetup(opt));
    Runtime& rt = session.runtime();
    if (opt.onSession) opt.onSession(rt);
    if (script) {
        addHeadlessCommands(*script, addGameCommands(*script, rt));
        // A panel over the world shows the world behind it in a screenshot, even when it
        // came up before the first one. A renderer that cannot be made fails the
        // screenshot line itself, with the reason.
        if (script->uses("screenshot"))
            if (const MediaSide* media = mediaSide()) media->keepWorldSnapshots(rt, nullptr);
    }
    if (replay) startReplay(session, replay);
    else startScene(rt, opt);
    RunRecorder& recorder = session.runs().recorder();
    // The run ends: the record is written, and a failure to write it fails the run.
    auto end = [&](int rc) { return writeRecord(session, opt) || rc != 0 ? rc : int(kExitBadInput); };

    Stats stats;
    bool pilot = opt.autopilot && !script && !replay;
    // An autopilot run and the replay of its record end on the same frame with the same line.
    const bool judged = pilot || replay;
    const int level = replay ? replay->level : opt.level;
    bool engaged = false;
    uint64_t frames = 0;
    double seconds = 0;
    for (;;) {
        if (script && !script->waiting() && !script->runLines(rt)) break;
        if (!script && !judged && bounded(opt, frames, seconds)) break;
        if (rt.quitRequested) break;
        if (pilot && !engaged && rt.frameCount() >= 1) {
            // The start step of the first frame picked the live vehicle.
            std::string why;
            if (!engageAutopilot(rt, opt.level, why)) throw std::runtime_error("autopilot: " + why);
            engaged = true;
        }
        if (judged) {
            LevelOutcome o = levelOutcome(rt, level);
            if (o.decided || rt.time() > kAutopilotLimit || (replay && recorder.finished())) {
                std::printf("%s\n", o.line().c_str());
                if (opt.stats) std::printf("%s\n", stats.line().c_str());
                return end(o.decided && o.won ? 0 : 1);
            }
        }
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(replay ? recorder.nextFrameTime() : opt.dt);
        if (opt.stats) stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
        seconds += opt.dt;
        if (script) script->frameDone(opt.dt);
    }
    if (opt.stats) std::printf("%s\n", stats.line().c_str());
    return end(0);
}

}  // namespace ts
