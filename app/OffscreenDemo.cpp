// The offscreen demo, for when there is no display: the built-in driver plays a level
// and a screenshot is left behind every two seconds, and one of the end.
#include <cstdio>
#include <filesystem>

#include "app/AutopilotRun.h"
#include "app/CommandLine.h"
#include "app/Runners.h"
#include "engine/media/Offscreen.h"

namespace ts {

int runOffscreenDemo(const RunOptions& opt) {
    auto dir = std::filesystem::temp_directory_path() / "tightspot-demo";
    std::filesystem::create_directories(dir);
    std::fprintf(stderr, "tightspot: no display; playing the autopilot demo offscreen, screenshots in %s\n",
                 dir.c_str());
    game::Session session(sessionSetup(opt));
    Runtime& rt = session.runtime();
    int level = opt.level > 0 ? opt.level : 1;
    RunOptions o = opt;
    o.level = level;
    startScene(rt, o);
    rt.frame(opt.dt);  // the start step picks the live vehicle
    std::string why;
    bool driving = engageAutopilot(rt, level, why);
    if (!driving) std::fprintf(stderr, "tightspot: autopilot unavailable: %s\n", why.c_str());
    int shot = 0;
    for (long frame = 0; frame < 60L * 240; ++frame) {
        if (frame % 120 == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%03d.png", shot++);
            std::string error;
            if (!render::Offscreen::capture(rt, (dir / name).string(), 1280, 720, &error)) {
                std::fprintf(stderr, "tightspot: cannot render offscreen: %s\n", error.c_str());
                return kExitNoWindow;
            }
        }
        LevelOutcome out = levelOutcome(rt, level);
        if (out.decided) {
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

}  // namespace ts
