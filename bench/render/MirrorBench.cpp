// What a planar mirror costs: the game's driving scene on level 3 at 1280x720 on the
// offscreen context (Mesa's software renderer here), the car just past the level's wet
// patch so that the patch and the car's reflection in it fill the lower screen, drawn
// with the patch (its reflection drawn first) and without it (the patch object off).
// The game is held still while frames are drawn: only the render is measured.
// Counters: frame_ms, the median whole frame (submit plus the rasteriser finishing);
// submit_ms, the median CPU time of our thread issuing it; cameras, the camera passes of a
// frame; allocs_per_frame, the heap allocations made while drawing a frame once the
// mirror's texture and cameras exist.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "props/MirrorReflection.h"
#include "tween/TweenSystem.h"
#include "vehicle/Autopilot.h"
#include "bench/CountAllocations.h"


using namespace ts;

namespace {

constexpr int W = 1280, H = 720;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Argument: the wet patch shown (1) or switched off (0).
void BM_DrivingSceneMirror(benchmark::State& state) {
    std::string why;
    auto* r = render::Offscreen::renderer(W, H, &why);
    if (!r) {
        state.SkipWithError(why.c_str());
        return;
    }
    RenderSettings::reset();
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto physics = PhysicsWorld::install(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    content::registerPictures();
    constexpr int kLevel = 3;
    LevelSelection::Level_No = kLevel;
    rt.loadSceneNow(content::kDrivingScene);
    for (int i = 0; i < 150; ++i) rt.frame(1.0 / 60);  // the loading cover lifts
    vehicle::Autopilot::engage(content::autopilotPath(kLevel));
    for (int i = 0; i < 168; ++i) rt.frame(1.0 / 60);  // through the puddle and just past it
    SceneObject* patch = findObject("WetPatch");
    if (!patch) {
        state.SkipWithError("level 3 has no wet patch");
        return;
    }
    patch->setActive(state.range(0) != 0);
    for (int i = 0; i < 3; ++i) r->render();  // uploads, the mirror's texture and cameras
    glFinish();
    auto* mirror = patch->get<MirrorReflection>();
    if (state.range(0) && (!mirror || mirror->reflectionCameras().empty())) {
        state.SkipWithError("the wet patch was not drawn");
        return;
    }

    std::vector<double> frame, submit;
    long allocations = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const long a0 = g_allocations.load(std::memory_order_relaxed);
        r->render();
        allocations += g_allocations.load(std::memory_order_relaxed) - a0;
        glFinish();
        frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        submit.push_back(r->lastFrame().submitMs);
    }
    state.counters["frame_ms"] = median(frame);
    state.counters["submit_ms"] = median(submit);
    state.counters["cameras"] = r->lastFrame().cameras;
    state.counters["draw_calls"] = r->lastFrame().drawCalls;
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    RenderSettings::reset();
}
BENCHMARK(BM_DrivingSceneMirror)->ArgName("mirror")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
