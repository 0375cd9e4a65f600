// Building the menu scene (100 level buttons, eight store vehicles) and running its
// start steps; one frame of the open store.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/GameConfig.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "frontend/MenuManager.h"
#include "tween/TweenSystem.h"

namespace {

struct World {
    ts::Runtime rt;
    ts::PhysicsWorld physics{rt};
    World() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        ts::TweenSystem::install(rt);
        ts::LogCapture::setEchoLevel(3);
        ts::content::registerScenes();
        ts::content::gameConfig();  // read once, as at start-up
    }
};

void BM_MenuSceneBuildAndStart(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        w.rt.loadSceneNow(ts::content::kMenuScene);
        w.rt.frame(1.0 / 60);  // the start steps and the first update
        state.PauseTiming();
        ts::LogCapture::take();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MenuSceneBuildAndStart)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreOpenFrame(benchmark::State& state) {
    World w;
    w.rt.loadSceneNow(ts::content::kMenuScene);
    w.rt.frame(1.0 / 60);
    MenuManager::instance->OnclickStore();
    for (auto _ : state) {
        w.rt.frame(1.0 / 60);
        state.PauseTiming();
        ts::LogCapture::take();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreOpenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
