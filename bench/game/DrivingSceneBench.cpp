// The driving scene: building it with its start step, and one headless frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/GameSetup.h"
#include "content/Scenes.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/PrefKeys.h"
#include "platform/Prefs.h"

using namespace ts;

namespace {

// Builds scene 2 at level 7 and runs the first frame, in which the start step keeps
// one course and one vehicle and removes the rest at the end of the frame.
void buildAndStart(game::Session& s) {
    game::setLevelNo(7);
    s.runtime().loadSceneNow(content::kDrivingScene);
    s.runtime().frame(1.0 / 60);
}

void BM_BuildDrivingScene(benchmark::State& state) {
    content::setCourseFilter(state.range(0) ? -1 : 7);  // 1: all 100 courses, 0: only level 7's
    game::Setup setup;
    for (auto _ : state) {
        auto s = std::make_unique<game::Session>(setup);
        buildAndStart(*s);
        benchmark::DoNotOptimize(s->runtime().objectCount());
        state.PauseTiming();
        s.reset();  // one runtime at a time
        state.ResumeTiming();
    }
    content::setCourseFilter(-1);
}
BENCHMARK(BM_BuildDrivingScene)->ArgName("allCourses")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DrivingSceneFrame(benchmark::State& state) {
    game::Setup setup;
    setup.physics = state.range(0) != 0;
    game::Session s(setup);
    buildAndStart(s);
    for (int i = 0; i < 150; ++i) s.runtime().frame(1.0 / 60);  // loading cover gone, car settled
    for (auto _ : state) s.runtime().frame(1.0 / 60);
    state.counters["objects"] = double(s.runtime().objectCount());
}
BENCHMARK(BM_DrivingSceneFrame)->ArgName("physics")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Driving-scene frames in which the game commits to a store on disk: a cash pick-up
// writes one key, a level's end three in one transaction. Store 0 keeps memory only
// (the frame alone), 1 syncs on the store's own thread (the game's setting), 2 syncs every
// commit. After each committing frame, frames run until `gapMs` of wall time have passed
// (0: commits back to back; 20 is still a commit every frame or two at 60 frames a
// second, far more than play makes). The counters time the committing frame alone
// (commitUs: mean). The store lives under the current folder, on a real disk.
void BM_DrivingSceneFrameWithCommit(benchmark::State& state) {
    game::Setup setup;
    game::Session s(setup);
    buildAndStart(s);
    for (int i = 0; i < 150; ++i) s.runtime().frame(1.0 / 60);
    const auto dir = std::filesystem::current_path() / ("bench-store-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    if (state.range(0) > 0) {
        StoreOptions o;
        o.sync = state.range(0) == 2 ? StoreSync::Full : StoreSync::Normal;
        s.runtime().setPrefs(std::make_unique<PreferenceStore>(dir / "prefs.sqlite", o));
    }
    const bool oneKey = state.range(1) == 1;
    const auto gap = std::chrono::milliseconds(state.range(2));
    int32_t cash = 0;
    std::vector<double> us;
    us.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ++cash;
        if (oneKey) {
            Prefs::setInt(prefkeys::kTotalCash, cash);
        } else {
            Prefs::transaction([&] {
                Prefs::setInt(prefkeys::kTotalCash, cash);
                Prefs::setInt(prefkeys::kLevel, cash % 99);
                Prefs::setInt(prefkeys::kAddLevel, cash % 99);
            });
        }
        s.runtime().frame(1.0 / 60);
        if (us.size() < us.capacity())
            us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        while (std::chrono::steady_clock::now() - t0 < gap) s.runtime().frame(1.0 / 60);
    }
    if (!us.empty()) {
        double sum = 0;
        for (double u : us) sum += u;
        std::sort(us.begin(), us.end());
        state.counters["commitUs"] = sum / double(us.size());
        state.counters["p99Us"] = us[us.size() * 99 / 100];
        state.counters["maxUs"] = us.back();
    }
    s.runtime().setPrefs(std::make_unique<PreferenceStore>());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DrivingSceneFrameWithCommit)
    ->ArgNames({"store", "writes", "gapMs"})
    ->ArgsProduct({{0, 1, 2}, {1, 3}, {0, 20}})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// The per-frame cash label reads the store's memory, never the database.
void BM_TotalCashRead(benchmark::State& state) {
    game::Setup setup;
    game::Session s(setup);
    Prefs::setInt(prefkeys::kTotalCash, 1234);
    uint64_t before = s.runtime().prefs().statementsRun();
    for (auto _ : state) benchmark::DoNotOptimize(Prefs::getInt(prefkeys::kTotalCash));
    state.counters["sqlStatements"] = double(s.runtime().prefs().statementsRun() - before);
}
BENCHMARK(BM_TotalCashRead);

}  // namespace

BENCHMARK_MAIN();
