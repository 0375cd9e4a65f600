/*
 * Runs the game in one of several ways: headless, in a window, or offscreen as a demo when no
 * display can be used. Each way makes its own session from the options, loads the starting scene
 * and then steps frames until a script, a limit, a quit request or the level's outcome ends the
 * run. The autopilot can be engaged only after a first frame, since that frame's start step picks
 * the live vehicle. Results go back as exit codes, and a code of 3 from the window sends the run
 * on to the demo.
 */
#include "app/Headless.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/AutopilotRun.h"
#include "app/GameCommands.h"
#include "app/GameSetup.h"
#include "app/ScriptPlayer.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Widgets.h"

#ifdef HAVE_TS_MEDIA
#include "app/Windowed.h"
#include "engine/media/GlWindow.h"
#include "engine/media/Offscreen.h"
#endif

namespace ts {

namespace {

constexpr double kAutopilotLimit = 600;  // seconds of game time before a level counts as lost
// Set during static initialisation as a fallback; markProcessStart replaces it with a more exact
// moment.
std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();

// The level and vehicle are stored before the scene is loaded, so that the scene starts with them.
// A vehicle given without a level has no effect, as the boot scene is loaded instead.
void startScene(Runtime& rt, const RunOptions& opt) {
    if (opt.level >= 0) {
        game::setLevelNo(opt.level);
        if (opt.vehicle >= 0) rt.prefs().setInt("SelectedPlayer", opt.vehicle);
        rt.loadSceneNow(content::kDrivingScene);
    } else {
        rt.loadSceneNow(content::kBootScene);
    }
}

// A negative limit means no limit. The small tolerance absorbs rounding in the summed frame times:
// ten steps of 0.1 add up to slightly less than 1, and a limit of 1 second would otherwise run an
// eleventh frame.
bool bounded(const RunOptions& opt, uint64_t frames, double seconds) {
    if (opt.frames >= 0 && long(frames) >= opt.frames) return true;
    if (opt.seconds >= 0 && seconds + 1e-9 >= opt.seconds) return true;
    return false;
}

#ifdef HAVE_TS_MEDIA
void addScreenshotCommand(ScriptPlayer& player, Runtime& rt) {
    player.addCommand("screenshot", [&rt](ScriptPlayer& p, const ScriptPlayer::Line& l) {
        if (l.words.size() != 2) p.fail(l, "usage: screenshot FILE");
        std::string file = l.words[1];
        if (file.size() >= 2 && file.front() == '"') file = file.substr(1, file.size() - 2);
        std::string error;
        if (!render::Offscreen::capture(rt, file, 1280, 720, &error))
            p.fail(l, "cannot take a screenshot: " + error);
    });
}
#endif

// Frame times of a run and where memory peaked, for --stats.
struct Stats {
    // One entry for each frame, in milliseconds; a build without the media library reports just
    // how many there are.
    std::vector<double> ms;
    void add(double m) { ms.push_back(m); }
    std::string line() const {
#ifdef HAVE_TS_MEDIA
        StatsCollector c;
        for (double m : ms) c.frame(m, 0);
        return c.summary().line();
#else
        return "frames " + std::to_string(ms.size());
#endif
    }
};

}  // namespace

void markProcessStart() { g_processStart = std::chrono::steady_clock::now(); }

int runHeadless(const RunOptions& opt) {
    game::Setup setup;
    setup.dataDir = opt.dataDir.empty() ? game::defaultDataDir() : opt.dataDir;
    setup.device = opt.device;
    // Declared before the session and so destroyed after it: the script's commands own systems
    // that the runtime knows by raw pointer.
    std::optional<ScriptPlayer> script;
    if (!opt.script.empty()) script = ScriptPlayer::fromFile(opt.script);
    if (opt.autopilot && opt.level < 0 && !script)
        throw std::runtime_error("--autopilot needs --level N, --all-levels or a script");
    game::Session session(setup);
    Runtime& rt = session.runtime();
    if (script) {
        addGameCommands(*script, rt);
#ifdef HAVE_TS_MEDIA
        addScreenshotCommand(*script, rt);
#endif
        script->addCommand("autopilot", [&rt](ScriptPlayer& p, const ScriptPlayer::Line& l) {
            if (l.words.size() != 2 || (l.words[1] != "on" && l.words[1] != "off"))
                p.fail(l, "usage: autopilot on|off");
            if (l.words[1] == "off") {
                disengageAutopilot(rt);
                return;
            }
            std::string why;
            if (!engageAutopilot(rt, game::levelNo(), why)) p.fail(l, "autopilot: " + why);
        });
    }
    startScene(rt, opt);

    Stats stats;
    // With a script the option engages nothing by itself; the script turns the driver on and off
    // through its own command.
    bool pilot = opt.autopilot && !script;
    bool engaged = false;
    uint64_t frames = 0;
    double seconds = 0;
    for (;;) {
        // Script lines run until one of them waits. When none is waiting and no more lines are
        // left, the run ends.
        if (script && !script->waiting() && !script->runLines(rt)) break;
        // The frame and time limits apply to plain runs; a script or the autopilot decides its own
        // end.
        if (!script && !pilot && bounded(opt, frames, seconds)) break;
        if (rt.quitRequested) break;
        if (pilot && !engaged && rt.frameCount() >= 1) {
            // The start step of the first frame picked the live vehicle.
            std::string why;
            if (!engageAutopilot(rt, opt.level, why)) throw std::runtime_error("autopilot: " + why);
            engaged = true;
        }
        if (pilot) {
            LevelOutcome o = levelOutcome(rt, opt.level);
            // The time limit keeps a stuck driver from looping for ever. The outcome is printed
            // either way, but just a decided and won level returns 0.
            if (o.decided || rt.time() > kAutopilotLimit) {
                std::printf("%s\n", o.line().c_str());
                if (opt.stats) std::printf("%s\n", stats.line().c_str());
                return o.decided && o.won ? 0 : 1;
            }
        }
        // The timing covers the frame alone, not the script lines or the outcome check around it.
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(opt.dt);
        if (opt.stats) stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++frames;
        seconds += opt.dt;
        if (script) script->frameDone(opt.dt);
    }
    if (opt.stats) std::printf("%s\n", stats.line().c_str());
    return 0;
}

#ifdef HAVE_TS_MEDIA
int runWindowedGame(const RunOptions& opt) {
    game::Setup setup;
    setup.dataDir = opt.dataDir.empty() ? game::defaultDataDir() : opt.dataDir;
    setup.device = opt.device;
    std::optional<ScriptPlayer> script;
    if (!opt.script.empty()) script = ScriptPlayer::fromFile(opt.script);
    game::Session session(setup);
    Runtime& rt = session.runtime();
    if (script) addGameCommands(*script, rt);
    startScene(rt, opt);
    // Without a level the window opens at the boot scene, where there is no car to drive yet, so
    // the option is ignored.
    bool engage = opt.autopilot && opt.level >= 0;
    WindowOptions w;
    if (opt.frames >= 0) w.maxFrames = opt.frames;
    bool scriptDone = false;
    if (script && !script->runLines(rt)) scriptDone = true;
    double firstFrameMs = -1;
    // Runs inside runWindowed and holds references to the locals above, which stay alive until
    // that call returns.
    w.afterFrame = [&] {
        if (firstFrameMs < 0)
            firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
        if (engage) {
            // Cleared before the attempt, so the driver is tried once. A failure is reported and
            // the window stays open for the player, whereas a headless run throws.
            engage = false;
            std::string why;
            if (!engageAutopilot(rt, opt.level, why)) std::fprintf(stderr, "tightspot: autopilot: %s\n", why.c_str());
        }
        if (!script || scriptDone) return;
        script->frameDone(rt.unscaledDeltaTime());
        if (!script->waiting() && !script->runLines(rt)) {
            scriptDone = true;
            rt.quitRequested = true;  // the run ends with the script
        }
    };
    RunStats stats;
    int rc = runWindowed(rt, w, &stats);
    if (rc == 0 && opt.stats) std::printf("%s, start to first frame %.0f ms\n", stats.line().c_str(), firstFrameMs);
    return rc;
}

// No display: the built-in driver plays level 1 offscreen and leaves pictures behind.
int runOffscreenDemo(const RunOptions& opt) {
    auto dir = std::filesystem::temp_directory_path() / "tightspot-demo";
    std::filesystem::create_directories(dir);
    std::fprintf(stderr, "tightspot: no display; playing the autopilot demo offscreen, screenshots in %s\n",
                 dir.c_str());
    game::Setup setup;
    setup.dataDir = opt.dataDir.empty() ? game::defaultDataDir() : opt.dataDir;
    setup.device = opt.device;
    game::Session session(setup);
    Runtime& rt = session.runtime();
    // Level 0 and a missing level both become level 1.
    int level = opt.level > 0 ? opt.level : 1;
    RunOptions o = opt;
    o.level = level;
    startScene(rt, o);
    rt.frame(opt.dt);  // the start step picks the live vehicle
    std::string why;
    bool driving = engageAutopilot(rt, level, why);
    if (!driving) std::fprintf(stderr, "tightspot: autopilot unavailable: %s\n", why.c_str());
    int shot = 0;
    // At most 14400 frames, with a picture on every 120th, so the numbered files run from
    // frame-000 to frame-119 at the longest.
    for (long frame = 0; frame < 60L * 240; ++frame) {
        if (frame % 120 == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%03d.png", shot++);
            std::string error;
            if (!render::Offscreen::capture(rt, (dir / name).string(), 1280, 720, &error)) {
                std::fprintf(stderr, "tightspot: cannot render offscreen: %s\n", error.c_str());
                return 3;
            }
        }
        LevelOutcome out = levelOutcome(rt, level);
        if (out.decided) {
            // One more frame lets the game react to the outcome before the last picture is taken.
            rt.frame(opt.dt);
            render::Offscreen::capture(rt, (dir / "final.png").string(), 1280, 720, nullptr);
            std::printf("%s\n", out.line().c_str());
            break;
        }
        rt.frame(opt.dt);
    }
    std::fprintf(stderr, "tightspot: demo finished; %d screenshots in %s\n", shot + 1, dir.c_str());
    return 0;
}
#endif

// Picks the way to run, the most specific option first: all levels, then headless, then the
// window, with the offscreen demo as the way out when there is no display.
int runGame(const RunOptions& opt) {
    LogCapture::setEchoLevel(opt.verbose ? 0 : 1);
    if (opt.allLevels) {
        if (!opt.autopilot) throw std::runtime_error("--all-levels needs --autopilot");
        return runAllLevels(opt);
    }
    if (opt.headless) return runHeadless(opt);
#ifdef HAVE_TS_MEDIA
    if (!media::displayAvailable()) return runOffscreenDemo(opt);
    // The window opens at the boot scene, or at the driving scene with --level.
    int rc = runWindowedGame(opt);
    // By now the window's session has ended and released its data folder, so the demo can lock the
    // same one.
    if (rc != 3) return rc;
    return runOffscreenDemo(opt);
#else
    RunOptions demo = opt;
    std::fprintf(stderr, "tightspot: this build has no window; running the driving scene headless\n");
    demo.headless = true;
    // Without a script the fallback gets level 1 and a limit of 10 seconds where none was given; a
    // plain headless run with no limit would go on until the game asks to quit.
    if (demo.level < 0 && demo.script.empty()) demo.level = 1;
    if (demo.frames < 0 && demo.seconds < 0 && demo.script.empty()) demo.seconds = 10;
    return runHeadless(demo);
#endif
}

}  // namespace ts
