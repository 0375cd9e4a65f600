// Recorded runs: what recording costs per physics step and per minute of driving, a whole
// level replayed headless against the built-in driver playing it, and what a ghost car
// adds to a frame of the driving scene on the offscreen context (Mesa's software renderer).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "app/AutopilotRun.h"
#include "app/GameSetup.h"
#include "app/RunKeeper.h"
#include "content/Scenes.h"
#include "engine/media/Offscreen.h"
#include "engine/render/Renderer.h"
#include "gameplay/LevelSelection.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "vehicle/GhostCar.h"

using namespace ts;

namespace {

constexpr int kLevel = 12;  // a rising pole and a swinging plank, 87 s of driving

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The built-in driver plays the level from its first frame to the won panel; the record
// of the drive is left in the session.
LevelOutcome drive(game::Session& s, int level) {
    Runtime& rt = s.runtime();
    LevelSelection::Level_No = level;
    rt.loadSceneNow(content::kDrivingScene);
    rt.frame(1.0 / 60);
    std::string why;
    if (!engageAutopilot(rt, level, why)) throw std::runtime_error(why);
    for (;;) {
        LevelOutcome o = levelOutcome(rt, level);
        if (o.decided || rt.time() > 600) return o;
        rt.frame(1.0 / 60);
    }
}

LevelOutcome replay(game::Session& s, std::shared_ptr<const RunRecord> r) {
    Runtime& rt = s.runtime();
    LevelSelection::Level_No = r->level;
    s.runs().playNext(r);
    rt.loadSceneNow(content::kDrivingScene);
    RunRecorder& rec = s.runs().recorder();
    for (;;) {
        LevelOutcome o = levelOutcome(rt, r->level);
        if (o.decided || rec.finished()) return o;
        rt.frame(rec.nextFrameTime());
    }
}

std::shared_ptr<const RunRecord> recorded(int level) {
    static std::shared_ptr<const RunRecord> made;
    if (!made) {
        game::Session s{game::Setup{}};
        drive(s, level);
        made = std::make_shared<const RunRecord>(s.runs().recorder().record());
    }
    return made;
}

// What noting one frame costs: the controls on their grid, the car's pose every 0.1 s;
// a session of the driving scene with the car live, the frame's own work left out.
void BM_RecordFrame(benchmark::State& state) {
    game::Session s{game::Setup{}};
    Runtime& rt = s.runtime();
    LevelSelection::Level_No = kLevel;
    rt.loadSceneNow(content::kDrivingScene);
    rt.frame(1.0 / 60);
    RunRecorder& rec = s.runs().recorder();
    auto& in = OnScreenControls::input();
    long n = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        in.gas = float(n % 97) / 97.0f;
        in.wheelAngle = std::sin(float(n) * 0.01f) * 400;
        rec.beforePhysics();
        rec.afterUpdate();
        rec.render();
        if (++n % 100000 == 0) rec.startRecording(kLevel, 0, 0);  // records stay of a level's length
    }
    double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / double(n);
    // At 60 frames a second a physics step of 0.02 s comes every 1.2 frames: a frame's
    // noting per step.
    state.counters["ns_per_step"] = ns * 1.2;
}
BENCHMARK(BM_RecordFrame);

// The record of the built-in driver's drive: kB per minute of game time.
void BM_RecordSize(benchmark::State& state) {
    auto r = recorded(kLevel);
    size_t bytes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(bytes = r->encode().size());
    double minutes = 0;
    for (double dt : r->frameTimes) minutes += dt / 60;
    state.counters["kB_per_min"] = double(bytes) / 1000 / minutes;
    state.counters["kB"] = double(bytes) / 1000;
    state.counters["frames"] = double(r->frames());
}
BENCHMARK(BM_RecordSize)->Unit(benchmark::kMicrosecond);

// One whole level headless: the built-in driver (recording, as every drive does), then
// the replay of its record. Counter: game seconds per wall second.
void BM_AutopilotLevel(benchmark::State& state) {
    double game = 0;
    for (auto _ : state) {
        game::Session s{game::Setup{}};
        game += drive(s, kLevel).gameTime;
    }
    state.counters["sim_per_wall"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplayLevel(benchmark::State& state) {
    auto r = recorded(kLevel);
    double game = 0;
    for (auto _ : state) {
        game::Session s{game::Setup{}};
        game += replay(s, r).gameTime;
    }
    state.counters["sim_per_wall"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A frame of the driving scene at 1280x720 with the ghost of the level's run a little
// ahead of the waiting car: render and the wait for the rasteriser, frames with and without
// the ghost in turn, so a busy machine slows both alike. Counters: the frame without it, the
// median of what the ghost added to the frame after it, and the draw calls it added.
void BM_GhostFrame(benchmark::State& state) {
    auto r = recorded(2);
    game::Session s{game::Setup{}};
    Runtime& rt = s.runtime();
    LevelSelection::Level_No = 2;
    rt.loadSceneNow(content::kDrivingScene);
    for (int i = 0; i < 150; ++i) rt.frame(1.0 / 60);  // the cover has lifted
    std::string why;
    auto* renderer = render::Offscreen::renderer(1280, 720, &why);
    if (!renderer) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto& ghost = vehicle::GhostCar::create(r, {0.75f, 0.9f, 1.0f, 0.35f});
    ghost.startTime = rt.time() - 3.6;  // where it is in front of the waiting car
    ghost.lateUpdate();
    ghost.setEnabled(false);  // held there
    auto frame = [&](bool shown, int& calls) {
        ghost.object().setActive(shown);
        auto t0 = std::chrono::steady_clock::now();
        renderer->render();
        glFinish();
        calls = renderer->lastFrame().drawCalls;
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    };
    int without = 0, with = 0;
    frame(true, with);  // the ghost's model is read and uploaded
    std::vector<double> plain, added;
    for (auto _ : state) {
        double a = frame(false, without);
        double b = frame(true, with);
        plain.push_back(a);
        added.push_back(b - a);
    }
    state.counters["frame_ms"] = median(plain);
    state.counters["ghost_ms"] = median(added);
    state.counters["ghost_draw_calls"] = with - without;
}
BENCHMARK(BM_GhostFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
