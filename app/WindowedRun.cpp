// The windowed run: the game in a window on real time, a script (when given)
// playing between frames.
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <optional>

#include "app/AutopilotRun.h"
#include "app/CommandLine.h"
#include "app/RunKeeper.h"
#include "app/ScriptCommands.h"
#include "app/Runners.h"
#include "app/ScriptPlayer.h"
#include "app/Windowed.h"
#include "engine/media/SdlFileSystem.h"
#include "platform/Log.h"
#include "services/AndroidBridge.h"

namespace ts {

namespace {
// Where the share intent's text goes on the desktop.
void toClipboard(const services::SharedText& s) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    std::string all = s.subject + "\n" + s.text;
    if (SDL_SetClipboardText(all.c_str()) != 0)
        Log::warning(std::string("could not put the shared text on the clipboard: ") + SDL_GetError());
}
}  // namespace

int runWindowedGame(const RunOptions& opt, bool offscreen) {
    // The window's file system: SDL's folders and streams, as on a phone.
    installFileSystem(media::sdlFileSystem());
    services::AndroidBridgeStandIn::setShareSink(toClipboard);
    std::optional<ScriptPlayer> script;
    if (!opt.script.empty()) script = ScriptPlayer::fromFile(opt.script);
    std::shared_ptr<const RunRecord> replay = readReplay(opt);
    game::Session session(sessionSetup(opt));
    Runtime& rt = session.runtime();
    session.runs().ghosts = true;  // drawn wherever there is a picture
    if (script) addGameCommands(*script, rt);
    if (replay) startReplay(session, replay);
    else startScene(rt, opt);
    bool engage = opt.autopilot && opt.level >= 0;
    WindowOptions w;
    w.offscreen = offscreen;
    w.remember = !offscreen;  // the player's own window
    if (opt.frames >= 0) w.maxFrames = opt.frames;
    if (replay) {
        RunRecorder& recorder = session.runs().recorder();
        w.frameTime = [&recorder](double real) { return recorder.playing() && !recorder.finished() ? recorder.nextFrameTime() : real; };
    }
    bool scriptDone = false;
    if (script && !script->runLines(rt)) scriptDone = true;
    double firstFrameMs = -1, played = 0;
    w.afterFrame = [&] {
        if (firstFrameMs < 0)
            firstFrameMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - processStart()).count();
        // --seconds counts frame time, as a headless run does.
        played += rt.unscaledDeltaTime();
        if (opt.seconds >= 0 && played + 1e-9 >= opt.seconds) rt.quitRequested = true;
        if (engage) {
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
    if (!writeRecord(session, opt) && rc == 0) rc = kExitBadInput;
    if (rc == 0 && opt.stats) std::printf("%s, start to first frame %.0f ms\n", stats.line().c_str(), firstFrameMs);
    return rc;
}

}  // namespace ts
