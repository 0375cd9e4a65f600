// The driving scene: building it with its start step, and one headless frame.
#include <benchmark/benchmark.h>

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
