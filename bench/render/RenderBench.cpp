// Frame cost on the offscreen context (Mesa's software renderer here): whole frames
// (submit plus the GPU finishing) and the CPU time to submit, with draw calls.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

#include "content/pictures/Pictures.h"
#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "platform/Meshes.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"
#if defined(TS_BENCH_DRIVING)
#include "content/Scenes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "tween/TweenSystem.h"
#endif

using namespace ts;

namespace {

constexpr int W = 1280, H = 720;

MaterialRef mat(float r, float g, float b, const char* tex = "") {
    auto m = std::make_shared<Material>();
    m->colour = {r, g, b, 1};
    m->mainTexture = tex;
    return m;
}

// A parking course of the driving scene's size: ground, 300 barriers and cones with
// shared meshes and materials, a car with wheels, two mirror cameras into textures
// shown in frames, and a gameplay interface of 30 widgets.
void buildCourse() {
    content::registerPictures();
    auto plane = std::make_shared<Mesh>(meshes::plane({200, 200}, 1, 1, {40, 40}));
    auto barrier = std::make_shared<Mesh>(meshes::barrier());
    auto cone = std::make_shared<Mesh>(meshes::cone(0.25f, 0.7f, 16));
    auto body = std::make_shared<Mesh>(meshes::carBody());
    auto wheel = std::make_shared<Mesh>(meshes::wheel());
    auto& g = createObject("Ground").add<MeshRenderer>();
    g.mesh = plane;
    g.setSharedMaterial(mat(1, 1, 1, "asphalt"));
    auto concrete = mat(1, 1, 1, "stripes"), orange = mat(1, 0.5f, 0.1f);
    for (int i = 0; i < 300; ++i) {
        auto& o = createObject("Obstacle" + std::to_string(i));
        o.setPosition({float(i % 30) * 3 - 45, 0, float(i / 30) * 6 - 10});
        auto& r = o.add<MeshRenderer>();
        r.mesh = i % 3 ? barrier : cone;
        r.setSharedMaterial(i % 3 ? concrete : orange);
    }
    auto& car = createObject("Car");
    car.setPosition({0, 0, -20});
    auto& cb = car.add<MeshRenderer>();
    cb.mesh = body;
    cb.setSharedMaterial(mat(0.8f, 0.1f, 0.1f));
    auto wp = meshes::carWheelPositions({}, 0.35f);
    for (auto& p : wp.p) {
        auto& w = createObject("Wheel", &car);
        w.setLocalPosition(p);
        auto& wr = w.add<MeshRenderer>();
        wr.mesh = wheel;
        wr.setSharedMaterial(mat(0.1f, 0.1f, 0.1f));
    }
    auto& sun = createObject("Sun");
    sun.setEulerAngles({50, 30, 0});
    auto& l = sun.add<Light>();
    l.kind = Light::Kind::Directional;
    l.shadows = true;
    auto& cam = createObject("Main Camera", &car);
    cam.setLocalPosition({0, 2.55f, -4.9f});
    cam.setLocalEulerAngles({15, 0, 0});
    cam.add<Camera>();
    for (int m = 0; m < 2; ++m) {
        auto tex = std::make_shared<RenderTexture>();
        tex->name = m ? "RearMirror" : "FrontMirror";
        auto& mc = createObject(tex->name + "Cam", &car);
        mc.setLocalPosition({0, 1.2f, m ? -2.0f : 2.0f});
        mc.setLocalEulerAngles({10, m ? 180.0f : 0.0f, 0});
        auto& c = mc.add<Camera>();
        c.target = tex;
        c.depth = -1;
        auto& frame = createObject(tex->name + "Frame");
        auto& fr = frame.add<UiRect>();
        fr.anchorMin = fr.anchorMax = {m ? 0.8f : 0.2f, 0.85f};
        fr.size = {300, 200};
        frame.add<Image>().picture = tex->name;
    }
    for (int i = 0; i < 30; ++i) {
        auto& w = createObject("Widget" + std::to_string(i));
        auto& r = w.add<UiRect>();
        r.anchorMin = r.anchorMax = {float(i % 10) / 10 + 0.05f, 0.1f + float(i / 10) * 0.1f};
        r.size = {150, 80};
        w.add<Image>().picture = i % 2 ? "button" : "rounded";
        w.add<Button>();
        w.add<TextLabel>().text = "Label " + std::to_string(i);
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

// Each iteration is one frame: with `step`, the game's own frame (scripts, physics)
// first, then the render and the wait for the rasteriser. Counters: medians of the
// whole frame (frame_ms), of the CPU time our thread spent issuing the render
// (submit_ms, the driver's vertex work on this thread included) and of the game step.
void runFrames(benchmark::State& state, Runtime& rt, bool step) {
    std::string why;
    auto* r = render::Offscreen::renderer(W, H, &why);
    if (!r) {
        state.SkipWithError(why.c_str());
        return;
    }
    r->render();  // first frame uploads meshes and textures
    glFinish();
    std::vector<double> frame, submit, game;
    double calls = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = threadCpuMs();
        if (step) rt.frame(1.0 / 60);
        game.push_back(threadCpuMs() - c0);
        r->render();
        glFinish();
        frame.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        submit.push_back(r->lastFrame().submitMs);
        calls += r->lastFrame().drawCalls;
    }
    state.counters["frame_ms"] = median(frame);
    state.counters["submit_ms"] = median(submit);
    if (step) state.counters["game_ms"] = median(game);
    state.counters["draw_calls"] = calls / double(state.iterations());
    state.counters["cameras"] = r->lastFrame().cameras;
}

// Arguments: shadows on, mirror views on.
void BM_CourseFrame(benchmark::State& state) {
    RenderSettings::reset();
    RenderSettings::shadows = state.range(0) != 0;
    Runtime rt;
    buildCourse();
    if (!state.range(1))
        for (auto* o : allObjects())
            if (auto* c = o->get<Camera>(); c && c->target) c->setEnabled(false);
    rt.frame(1.0 / 60);
    runFrames(state, rt, false);
    RenderSettings::reset();
}
BENCHMARK(BM_CourseFrame)->ArgNames({"shadows", "mirrors"})->Args({1, 1})->Args({0, 1})->Args({1, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(1.0);

#if defined(TS_BENCH_DRIVING)
// The game's driving scene, level 1, on the real physics, once the loading cover has
// lifted, with both mirror views showing.
void BM_DrivingSceneFrame(benchmark::State& state) {
    RenderSettings::reset();
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto physics = PhysicsWorld::install(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    content::registerPictures();
    LevelSelection::Level_No = 1;
    rt.loadSceneNow(content::kDrivingScene);
    for (int i = 0; i < 150; ++i) rt.frame(1.0 / 60);
    for (SceneObject* o : allObjects())
        if (o->name() == "mirrorBg" || o->name() == "mirrorFront" || o->name() == "mirrorBack") o->setActive(true);
    runFrames(state, rt, true);
}
BENCHMARK(BM_DrivingSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

}  // namespace

BENCHMARK_MAIN();
