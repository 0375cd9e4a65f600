// The headless driving frame against the physics floor, and costs that must grow
// only with the work done. Figures and commands: bench/README.md.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/AutopilotRun.h"
#include "app/GameSetup.h"
#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"

using namespace ts;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Level 100 played by the built-in driver, headless at 60 frames a second, from the
// first frame to the won panel. One iteration is one whole level.
//   frame_us     median cost of one frame (Runtime::frame)
//   floor_us     median Bullet step (the whole stepSimulation, the raycast vehicle's
//                action in it) times the physics steps per frame
//   ratio        frame_us / floor_us
//   spike        the costliest frame from the loading cover lifting to the won panel,
//                over the median frame. The runs are the same frame for frame, so each
//                frame counts with its cheapest run: a frame the machine preempted in
//                one run does not count as costly. spike_driving: the same without the
//                frame that shows the won panel. spike_after: the costliest of the 60
//                frames after the won panel's, over the median frame.
//   sim_per_wall simulated seconds per second of frames
//   ratio_mean   the mean frame over the mean Bullet step times the steps per frame, each
//                frame and step counted with its cheapest run. The median ratio compares a
//                frame with a step (five frames in six at 60 Hz have one) with 5/6 of a step,
//                so it reads 1.2 with no work besides Bullet's; the means compare like with
//                like (frame_mean_us, floor_mean_us).
// BM_Level100DrivingSaved: the same with a data folder, as the game runs: the saved state
// on disk, the analytics stand-in's file and the level's best run (a fresh folder for
// each iteration, so each win writes its best run).
void level100(benchmark::State& state, bool saved) {
    game::Setup setup;
    std::filesystem::path folder;
    if (saved) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bench-floor-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a data folder in " + tmpl);
        folder = tmpl;
    }
    std::vector<double> frames, steps, rates;
    std::vector<std::vector<double>> windows, afters, allFrames, allSteps;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (saved) {
            setup.dataDir = folder / std::to_string(iteration++);
            std::filesystem::create_directories(setup.dataDir);
        }
        auto session = std::make_unique<game::Session>(setup);
        Runtime& rt = session->runtime();
        game::setLevelNo(100);
        rt.loadSceneNow(content::kDrivingScene);
        std::vector<double> bulletSteps;
        PhysicsWorld::current()->stepTimer = [&](double s) { bulletSteps.push_back(s * 1e6); };
        rt.frame(1.0 / 60);
        std::string why;
        if (!engageAutopilot(rt, 100, why)) throw std::runtime_error(why);
        std::vector<double> run, window;
        state.ResumeTiming();
        auto t0 = Clock::now();
        while (!levelOutcome(rt, 100).decided && rt.time() < 600) {
            auto f0 = Clock::now();
            rt.frame(1.0 / 60);
            double us = since(f0);
            run.push_back(us);
            if (GameManager::instance && GameManager::instance->loadingPanel &&
                !GameManager::instance->loadingPanel->activeInHierarchy())
                window.push_back(us);
        }
        double wall = since(t0);
        // A second behind the won panel: work put off past the panel shows here.
        std::vector<double> after;
        for (int i = 0; i < 60; ++i) {
            auto f0 = Clock::now();
            rt.frame(1.0 / 60);
            after.push_back(since(f0));
        }
        state.PauseTiming();
        if (!levelOutcome(rt, 100).won) throw std::runtime_error("the driver did not win level 100");
        afters.push_back(std::move(after));
        double m = median(run);
        frames.push_back(m);
        steps.push_back(median(bulletSteps) * double(bulletSteps.size()) / double(run.size()));
        windows.push_back(std::move(window));
        allFrames.push_back(run);
        allSteps.push_back(bulletSteps);
        rates.push_back(rt.time() / (wall * 1e-6));
        session.reset();
        state.ResumeTiming();
    }
    double f = median(frames), floor = median(steps);
    auto cheapestOf = [](const std::vector<std::vector<double>>& runs) {
        std::vector<double> c = runs.front();
        for (auto& r : runs) {
            c.resize(std::min(c.size(), r.size()));
            for (size_t i = 0; i < c.size(); ++i) c[i] = std::min(c[i], r[i]);
        }
        return c;
    };
    const std::vector<double> cheapest = cheapestOf(windows), cheapestAfter = cheapestOf(afters);
    state.counters["frame_us"] = f;
    state.counters["floor_us"] = floor;
    state.counters["ratio"] = floor > 0 ? f / floor : 0;
    state.counters["spike"] = cheapest.empty() ? 0 : *std::max_element(cheapest.begin(), cheapest.end()) / f;
    // The same without the last frame, the one that shows the won panel.
    state.counters["spike_driving"] =
        cheapest.size() < 2 ? 0 : *std::max_element(cheapest.begin(), cheapest.end() - 1) / f;
    state.counters["spike_after"] =
        cheapestAfter.empty() ? 0 : *std::max_element(cheapestAfter.begin(), cheapestAfter.end()) / f;
    state.counters["sim_per_wall"] = median(rates);
    auto cheapestMean = [&](const std::vector<std::vector<double>>& runs) {
        const std::vector<double> c = cheapestOf(runs);
        double sum = 0;
        for (double v : c) sum += v;
        return c.empty() ? 0.0 : sum / double(c.size());
    };
    const double frameMean = cheapestMean(allFrames);
    const double floorMean = cheapestMean(allSteps) * double(allSteps.front().size()) / double(allFrames.front().size());
    state.counters["frame_mean_us"] = frameMean;
    state.counters["floor_mean_us"] = floorMean;
    state.counters["ratio_mean"] = floorMean > 0 ? frameMean / floorMean : 0;
    if (saved) std::filesystem::remove_all(folder);
}

void BM_Level100Driving(benchmark::State& state) { level100(state, false); }
void BM_Level100DrivingSaved(benchmark::State& state) { level100(state, true); }
BENCHMARK(BM_Level100Driving)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Level100DrivingSaved)->Iterations(5)->Unit(benchmark::kMillisecond);

// A world of N static boxes and nothing that moves: one frame (a physics step on most).
void BM_StaticWorldFrame(benchmark::State& state) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto world = PhysicsWorld::install(rt);
    SceneObject& root = createObject("course");
    const int n = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        SceneObject& o = createObject("cone", &root);
        o.setPosition({float(i % side) * 2.0f, 0.35f, float(i / side) * 2.0f});
        o.add<BoxCollider>().setSize({0.4f, 0.7f, 0.4f});
    }
    for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
    state.counters["colliders"] = double(world->colliderCount());
}
BENCHMARK(BM_StaticWorldFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Removing N children of one parent: destroyed in one frame, gone at its end.
void BM_RemoveChildren(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Runtime rt;
        rt.setPrefs(std::make_unique<PreferenceStore>());
        SceneObject& parent = createObject("parent");
        for (int i = 0; i < n; ++i) createObject("child", &parent);
        rt.frame(1.0 / 60);
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) destroy(*parent.child(i));
        rt.frame(1.0 / 60);
        state.PauseTiming();
        if (parent.childCount() != 0) throw std::logic_error("children left");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveChildren)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Removing N static colliders at once (each on its own root object, placed in Bullet).
// Cold: a buffer larger than the last-level cache is written between building and
// removing, so both sizes start from memory (the plain one finds 1,000 mostly in cache).
void removeColliders(benchmark::State& state, bool cold) {
    const int n = int(state.range(0));
    std::vector<char> flush(cold ? 64u << 20 : 0);
    for (auto _ : state) {
        state.PauseTiming();
        Runtime rt;
        rt.setPrefs(std::make_unique<PreferenceStore>());
        auto world = PhysicsWorld::install(rt);
        std::vector<SceneObject*> objs;
        for (int i = 0; i < n; ++i) {
            SceneObject& o = createObject("cone");
            o.setPosition({float(i % 100) * 2.0f, 0.35f, float(i / 100) * 2.0f});
            o.add<BoxCollider>();
            objs.push_back(&o);
        }
        rt.frame(1.0 / 60);
        world->sync();  // all placed in Bullet
        for (size_t at = 0; at < flush.size(); at += 64) flush[at] = char(at);
        benchmark::ClobberMemory();
        state.ResumeTiming();
        for (auto* o : objs) destroy(*o);
        rt.frame(1.0 / 60);
        state.PauseTiming();
        if (world->colliderCount() != 0) throw std::logic_error("colliders left");
        world.reset();
        state.ResumeTiming();
    }
}
void BM_RemoveColliders(benchmark::State& state) { removeColliders(state, false); }
void BM_RemoveCollidersCold(benchmark::State& state) { removeColliders(state, true); }
BENCHMARK(BM_RemoveColliders)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveCollidersCold)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Building N courses eagerly (the game's course data, levels in turn), active, through
// their first frame (woken and started; a 60 Hz first frame has no physics step, so
// Bullet has not been handed their colliders yet). The session has a main camera, as the
// driving scene does, for the course signs to turn to.
//
// Memory: each case first builds its N courses once unmeasured and tears them down; the
// measured builds then reuse the memory that one freed, the 100-course case and the
// 1,000-course case alike. (Timed from its first build, a case that repeats reused memory
// while one that runs once faulted in all of its own: not like for like.) Counters:
// `build_ms` the building and `frame_ms` the first frame, means over the measured builds;
// `fresh_ms` that first build and its frame, in memory the process had not used (but for
// what the cases before left); `objects` and `colliders` made.
void BM_BuildCourses(benchmark::State& state) {
    const int n = int(state.range(0));
    for (int level = 1; level <= content::kLevelCount; ++level) content::courseData(level);  // read once
    auto session = [] {
        auto s = std::make_unique<game::Session>(game::Setup{});  // physics and tweens, no scene
        SceneObject& eye = createObject("Main Camera");
        eye.setTag("MainCamera");
        eye.add<Camera>();
        return s;
    };
    // The courses and their first frame, in microseconds each.
    auto build = [n](Runtime& rt, double& buildUs, double& frameUs) {
        const auto t0 = Clock::now();
        SceneObject& container = createObject("LevelsData");
        for (int i = 0; i < n; ++i) {
            SceneObject& course = createObject("level" + std::to_string(i), &container);
            course.setPosition({float(i % 10) * 300.0f, 0, float(i / 10) * 300.0f});
            content::buildCourse(course, content::courseData(i % content::kLevelCount + 1));
        }
        const auto t1 = Clock::now();
        rt.frame(1.0 / 60);
        buildUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        frameUs += since(t1);
    };
    // Google Benchmark may run a case more than once (to find its iterations): the build
    // in fresh memory is the case's very first.
    static std::map<int, double> freshUs;
    if (auto [fresh, first] = freshUs.try_emplace(n, 0.0); first) {
        auto s = session();
        build(s->runtime(), fresh->second, fresh->second);
    }
    double buildUs = 0, frameUs = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();  // the session is made and torn down unmeasured
        {
            auto s = session();
            state.ResumeTiming();
            build(s->runtime(), buildUs, frameUs);
            state.PauseTiming();
            ++runs;
            state.counters["colliders"] = double(PhysicsWorld::current()->colliderCount());
            state.counters["objects"] = double(s->runtime().objectCount());
        }
        state.ResumeTiming();
    }
    state.counters["build_ms"] = runs ? buildUs / runs / 1000 : 0;
    state.counters["frame_ms"] = runs ? frameUs / runs / 1000 : 0;
    state.counters["fresh_ms"] = freshUs[n] / 1000;
}
BENCHMARK(BM_BuildCourses)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
