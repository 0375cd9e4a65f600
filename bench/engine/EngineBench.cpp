// Frame cost of the runtime itself, and the cost of carrying inactive subtrees.
#include <benchmark/benchmark.h>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"

using namespace ts;

namespace {

class Ticker : public Component {
public:
    int n = 0;
    void update() override { ++n; }
};

class CashLabel : public Component {
public:
    TextLabel* label = nullptr;
    int shown = -1;
    void update() override {
        int cash = Prefs::getInt("TotalCash");
        if (cash != shown) {
            shown = cash;
            label->text = std::to_string(cash);
        }
    }
};

void buildUi(int widgets) {
    auto& canvas = createObject("Canvas");
    for (int i = 0; i < widgets; ++i) {
        auto& o = createObject("w" + std::to_string(i), &canvas);
        o.add<UiRect>();
        if (i % 3 == 0) o.add<Button>();
        else o.add<TextLabel>();
    }
    auto& cash = createObject("cash", &canvas);
    auto& l = cash.add<TextLabel>();
    cash.add<CashLabel>().label = &l;
}

// One frame of a scene the size of the driving scene after its start step.
void BM_Frame(benchmark::State& state) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    rt.prefs().setInt("TotalCash", 100);
    buildUi(120);
    for (int i = 0; i < int(state.range(0)); ++i) createObject("prop" + std::to_string(i)).add<Ticker>();
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
    state.counters["objects"] = double(rt.objectCount());
}
BENCHMARK(BM_Frame)->Arg(50)->Arg(300);

// Building N inactive courses of 60 objects each whose content is deferred, then
// keeping one: the others cost only their root object.
void BM_DeferredCourses(benchmark::State& state) {
    int courses = int(state.range(0));
    for (auto _ : state) {
        Runtime rt;
        rt.setPrefs(std::make_unique<PreferenceStore>());
        auto& container = createObject("container");
        container.setActive(false);
        std::vector<SceneObject*> roots;
        for (int c = 0; c < courses; ++c) {
            auto& course = createObject("course" + std::to_string(c), &container);
            course.setActive(false);
            course.setDeferredContent([](SceneObject& self) {
                for (int i = 0; i < 60; ++i) createObject("cone" + std::to_string(i), &self).add<Ticker>();
            });
            roots.push_back(&course);
        }
        container.setActive(true);
        roots[0]->setActive(true);
        for (int c = 1; c < courses; ++c) destroy(*roots[size_t(c)]);
        rt.frame(1.0 / 60);
        benchmark::DoNotOptimize(rt.objectCount());
    }
}
BENCHMARK(BM_DeferredCourses)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
