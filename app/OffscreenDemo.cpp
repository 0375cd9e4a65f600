// The offscreen demo, for when there is no display and nothing else was asked for: the
// built-in driver plays a level and a screenshot is left behind every two seconds, and
// one of the end. It plays on a store of its own in a fresh private folder, which also
// holds the screenshots; the player's saved state is never touched.
#include <cstdio>
#include <filesystem>

#include "app/AutopilotRun.h"
#include "app/CommandLine.h"
#include "app/PrivateFolder.h"
#include "app/Runners.h"
#include "engine/media/Offscreen.h"
#include "engine/render/Png.h"

namespace ts {

namespace {

constexpr int kShotWidth = 1280, kShotHeight = 720;
constexpr long kShotEvery = 120;     // frames
constexpr long kLongest = 60L * 240;  // frames before the demo gives up on the level

bool shoot(Runtime& rt, const PrivateFolder& dir, const std::string& name, std::string& error) {
    std::vector<uint8_t> px;
    if (!render::Offscreen::renderPixels(rt, kShotWidth, kShotHeight, px, &error)) return false;
    auto png = render::encodePng(kShotWidth, kShotHeight, px);
    if (png.empty()) {
        error = "cannot encode " + name;
        return false;
    }
    return dir.writeNew(name, png, error);
}

}  // namespace

int runOffscreenDemo(const RunOptions& opt) {
    PrivateFolder dir = PrivateFolder::create(std::filesystem::temp_directory_path(), "tightspot-demo-");
    std::fprintf(stderr, "tightspot: no display; playing the autopilot demo offscreen, screenshots in %s\n",
                 dir.path().c_str());
    if (!opt.dataDir.empty()) std::fprintf(stderr, "tightspot: the demo keeps its own saved state; --data-dir is not used\n");
    RunOptions o = opt;
    o.dataDir = dir.path();
    o.level = opt.level > 0 ? opt.level : 1;
    o.anyVehicle = true;  // its own store owns nothing yet
    game::Session session(sessionSetup(o));
    Runtime& rt = session.runtime();
    startScene(rt, o);
    rt.frame(opt.dt);  // the start step picks the live vehicle
    std::string why;
    if (!engageAutopilot(rt, o.level, why)) std::fprintf(stderr, "tightspot: autopilot unavailable: %s\n", why.c_str());
    int shots = 0;
    for (long frame = 0; frame < kLongest; ++frame) {
        if (frame % kShotEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%03d.png", shots);
            std::string error;
            if (!shoot(rt, dir, name, error)) {
                std::fprintf(stderr, "tightspot: cannot render offscreen: %s\n", error.c_str());
                return kExitNoWindow;
            }
            ++shots;
        }
        LevelOutcome out = levelOutcome(rt, o.level);
        if (out.decided) {
            rt.frame(opt.dt);
            std::string error;
            if (shoot(rt, dir, "final.png", error)) ++shots;
            else std::fprintf(stderr, "tightspot: %s\n", error.c_str());
            std::printf("%s\n", out.line().c_str());
            break;
        }
        rt.frame(opt.dt);
    }
    std::fprintf(stderr, "tightspot: demo finished; %d screenshots in %s\n", shots, dir.path().c_str());
    return kExitOk;
}

}  // namespace ts
