// The driving scene at 1280x720 on the offscreen context (Mesa's software renderer here),
// one course of each setting: whole frames (the game's step, the render and the wait for
// the rasteriser), the CPU time of the thread that submits (the rasteriser's vertex work
// runs there), draw calls and what was drawn. And the headless frame of the same scene,
// which must not pay for what is only seen.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Models.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

// CPU time of the whole process, the rasteriser's threads included: the work a frame
// takes, which the machine's load moves far less than the wall time.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

constexpr int W = 1280, H = 720;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// One of the game's scenes (the driving scene at `level`), freshly loaded.
struct GameScene {
    Runtime rt;
    std::unique_ptr<PhysicsWorld> physics;
    GameScene(int scene, int level) {
        RenderSettings::reset();
        rt.setPrefs(std::make_unique<PreferenceStore>());
        physics = PhysicsWorld::install(rt);
        TweenSystem::install(rt);
        content::registerScenes();
        content::registerPictures();
        LevelSelection::Level_No = level;
        rt.loadSceneNow(scene);
    }
};

struct Scene : GameScene {
    explicit Scene(int level) : GameScene(content::kDrivingScene, level) {
        for (int i = 0; i < 150; ++i) rt.frame(1.0 / 60);  // the cover lifts, the car settles
        OnScreenControls::setPedals(0.4f, 0);              // rolling: wheels turn, lamps switch
    }
    ~Scene() { OnScreenControls::resetInput(); }
};

// Frames of `rt` drawn by `r` until the state says enough, with their counters.
void measureFrames(benchmark::State& state, Runtime& rt, render::Renderer& r) {
    r.render();  // the first frame reads the models and uploads meshes and textures
    glFinish();
    std::vector<double> frame, submit, work;
    double calls = 0, drawn = 0, tris = 0, shadowTris = 0, cams = 0, particles = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(1.0 / 60);
        double c0 = processCpuMs();
        r.render();
        glFinish();
        work.push_back(processCpuMs() - c0);
        frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        submit.push_back(r.lastFrame().submitMs);
        calls += r.lastFrame().drawCalls;
        drawn += r.lastFrame().objectsDrawn;
        tris += double(r.lastFrame().triangles);
        shadowTris += double(r.lastFrame().shadowTriangles);
        cams += r.lastFrame().cameras;
        particles += r.lastFrame().particleDraws;
    }
    state.counters["frame_ms"] = median(frame);
    state.counters["submit_ms"] = median(submit);
    state.counters["render_cpu_ms"] = median(work);
    state.counters["draw_calls"] = calls / double(state.iterations());
    state.counters["drawn"] = drawn / double(state.iterations());
    state.counters["triangles"] = tris / double(state.iterations());
    state.counters["shadow_triangles"] = shadowTris / double(state.iterations());
    state.counters["cameras"] = cams / double(state.iterations());
    state.counters["models"] = models::modelsRead();
    state.counters["snow_draws"] = particles / double(state.iterations());  // all falling flakes
}

// Arguments: the level (5 car park, 15 car park in the forest, 30 city block, 50 harbour,
// 55 harbour, 56 harbour under snow, 100 night under snow).
void BM_CourseFrame1280(benchmark::State& state) {
    std::string why;
    auto* r = render::Offscreen::renderer(W, H, &why);
    if (!r) {
        state.SkipWithError(why.c_str());
        return;
    }
    Scene s(int(state.range(0)));
    measureFrames(state, s.rt, *r);
}
BENCHMARK(BM_CourseFrame1280)->ArgName("level")->Arg(5)->Arg(15)->Arg(30)->Arg(50)->Arg(55)->Arg(56)->Arg(100)->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The same scene with no renderer: what a headless frame costs.
void BM_HeadlessCourseFrame(benchmark::State& state) {
    Scene s(int(state.range(0)));
    for (auto _ : state) s.rt.frame(1.0 / 60);
    state.counters["models"] = models::modelsRead();
}
BENCHMARK(BM_HeadlessCourseFrame)->ArgName("level")->Arg(5)->Arg(55)->Arg(56)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The main menu at 1280x720. Argument: 1 as the game has it, the road and the car
// circled behind its veil; 0 as it was before, its camera off and an opaque backdrop.
void BM_MenuFrame1280(benchmark::State& state) {
    std::string why;
    auto* r = render::Offscreen::renderer(W, H, &why);
    if (!r) {
        state.SkipWithError(why.c_str());
        return;
    }
    GameScene menu(content::kMenuScene, 0);
    menu.rt.frame(1.0 / 60);
    if (!state.range(0)) {
        findObject("MenuCamera")->setActive(false);
        findObject("MenuPanel")->get<Image>()->picture = "menu_bg";
    }
    measureFrames(state, menu.rt, *r);
}
BENCHMARK(BM_MenuFrame1280)->ArgName("backdrop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);
