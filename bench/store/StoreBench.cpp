// Cost of a preference read (memory only) and of a write committed to the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/store/PreferenceStore.h"

using namespace ts;
namespace fs = std::filesystem;

namespace {

struct TempStore {
    fs::path dir = fs::temp_directory_path() / ("ts_store_bench_" + std::to_string(getpid()));
    PreferenceStore* store = nullptr;
    TempStore() {
        fs::remove_all(dir);
        store = new PreferenceStore(dir / "prefs.sqlite");
        // A save of realistic size: levels, cars, settings.
        store->transaction([&] {
            for (int i = 0; i < 200; ++i) store->setInt("Level" + std::to_string(i) + "Stars", i % 4);
            store->setInt("TotalCash", 1250);
        });
    }
    ~TempStore() {
        delete store;
        fs::remove_all(dir);
    }
};

void BM_GetIntTotalCash(benchmark::State& state) {
    TempStore t;
    for (auto _ : state) benchmark::DoNotOptimize(t.store->getInt("TotalCash"));
}
BENCHMARK(BM_GetIntTotalCash);

void BM_SetIntCommitted(benchmark::State& state) {
    TempStore t;
    int32_t cash = 0;
    for (auto _ : state) t.store->setInt("TotalCash", ++cash);
}
BENCHMARK(BM_SetIntCommitted)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
