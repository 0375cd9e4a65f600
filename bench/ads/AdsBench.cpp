// The ads manager on the stand-in networks: how soon an event from a worker thread is
// handled, what the ads add to a menu and a driving frame, and what they allocate.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "app/GameSetup.h"
#include "content/Scenes.h"
#include "engine/media/Offscreen.h"
#include "engine/render/Renderer.h"
#include "services/AdStandIns.h"

#include "bench/CountAllocations.h"

using namespace ts;

namespace {

constexpr double kDt = 1.0 / 60;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void frames(Runtime& rt, int n) {
    for (int i = 0; i < n; ++i) rt.frame(kDt);
}

// A session at the menu or in the driving scene (level 7). With ads, every ad object is
// alive by the time it returns, as the game keeps them there: the banner shown, the
// medium rectangle loaded and hidden (shown too with `rectShown`, as on the pause and
// level-end screens), an interstitial and a rewarded video loaded, the second network's
// placements ready.
std::unique_ptr<game::Session> sceneWithAds(int scene, bool ads, bool rectShown = false) {
    game::Setup setup;
    setup.adStandIns = ads;
    setup.device.memoryMB = 3072;
    setup.device.askSystemNetwork = false;
    // Each session is a new run of the game: its once-flags start afresh.
    AllAdsSettings::mainMenuAdsInitOnce = AllAdsSettings::gamePlayAdsInitOnce = AllAdsSettings::isSplashShowOnce = false;
    auto s = std::make_unique<game::Session>(setup);
    Runtime& rt = s->runtime();
    game::setLevelNo(7);
    rt.loadSceneNow(scene);
    frames(rt, 240);  // every fetch has reported, the driving scene's cover has lifted
    if (auto* m = AllAdsSettings::Instance) {
        m->initMainMenuADs();
        frames(rt, 90);
        m->ShowBannerAd(AdPosition::TopRight);
        if (rectShown) m->ShowRectBannerAd(AdPosition::BottomRight);
        frames(rt, 2);
    }
    return s;
}

bool everyAdAlive() {
    AllAdsSettings* m = AllAdsSettings::Instance;
    return m && m->bannerView && m->bannerViewRect && m->interstitial && m->interstitial->isLoaded() &&
           m->rewardedAd && m->rewardedAd->isLoaded() && m->rewardedSecondaryBool && m->interstitialSecondaryBool;
}

// One iteration: 10,000 events, each delivered on a worker thread through the stand-ins'
// clock at a due time 0 to 3 frames ahead, calling the manager's own handler there (a
// placement loaded: its flag is handed to the main-thread queue). Counters: late_events
// (handled after the frame that delivered them), max_frames_late, us_per_event.
void BM_WorkerEventHandledAtNextFrame(benchmark::State& state) {
    auto s = sceneWithAds(content::kMenuScene, true);
    Runtime& rt = s->runtime();
    AllAdsSettings* m = AllAdsSettings::Instance;
    auto& clock = services::AdStandIns::current()->clock();
    services::EventClock::Worker worker;
    const std::string placement = m->REWARDED_VIDEO_PLACEMENT;
    long late = 0, maxLate = 0, events = 0;
    unsigned seed = 12345;
    double seconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 10000; ++i) {
            m->rewardedSecondaryBool = false;
            std::atomic<uint64_t> deliveredAt{0};
            seed = seed * 1103515245u + 12345u;
            double delay = double((seed >> 16) % 4) * kDt;
            clock.schedule(worker, delay, [&] {
                m->OnSecondaryAdLoaded(placement);
                deliveredAt = rt.frameCount();
            });
            int guard = 0;
            while (!m->rewardedSecondaryBool && ++guard < 20) rt.frame(kDt);
            long lateBy = long(rt.frameCount()) - long(deliveredAt.load());
            if (deliveredAt == 0 || lateBy > 0) ++late;
            maxLate = std::max(maxLate, lateBy);
            ++events;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["events"] = double(events);
    state.counters["late_events"] = double(late);
    state.counters["max_frames_late"] = double(maxLate);
    state.counters["us_per_event"] = seconds * 1e6 / double(events);
}
BENCHMARK(BM_WorkerEventHandledAtNextFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// One headless frame of the menu (scene 1) or the driving scene (scene 2), with every ad
// object alive or with no ad networks at all. Counters: median frame in µs, and the
// allocations per frame.
void BM_HeadlessFrame(benchmark::State& state) {
    auto s = sceneWithAds(int(state.range(0)), state.range(1) != 0);
    Runtime& rt = s->runtime();
    if (state.range(1) && !everyAdAlive()) {
        state.SkipWithError("not every ad object is alive");
        return;
    }
    std::vector<double> us;
    us.reserve(1 << 20);
    long allocations = 0;
    for (auto _ : state) {
        long a0 = g_allocations.load(std::memory_order_relaxed);
        auto t0 = std::chrono::steady_clock::now();
        rt.frame(kDt);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        allocations += g_allocations.load(std::memory_order_relaxed) - a0;
    }
    state.counters["frame_us"] = median(us);
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_HeadlessFrame)->ArgNames({"scene", "ads"})->Args({1, 0})->Args({1, 1})->Args({2, 0})->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);

// The offscreen renderer at 1280x720; none (the run skipped, with
// the reason) where no GL context can be made.
render::Renderer* renderer720(benchmark::State& state) {
    std::string why;
    auto* r = render::Offscreen::renderer(1280, 720, &why);
    if (!r) state.SkipWithError(why.c_str());
    return r;
}

// The same frames rendered offscreen (1280x720), the cards drawn. Counters: median frame in
// ms (frame_ms, wall: the rasteriser's threads included) and the median CPU time of this
// thread (cpu_ms: the game's frame and issuing the draws).
void BM_RenderedFrame(benchmark::State& state) {
    auto s = sceneWithAds(int(state.range(0)), state.range(1) != 0, state.range(1) == 2);
    Runtime& rt = s->runtime();
    if (state.range(1) && !everyAdAlive()) {
        state.SkipWithError("not every ad object is alive");
        return;
    }
    auto* r = renderer720(state);
    if (!r) return;
    r->render();
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = threadCpuMs();
        rt.frame(kDt);
        r->render();
        cpu.push_back(threadCpuMs() - c0);
        glFinish();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["frame_ms"] = median(ms);
    state.counters["cpu_ms"] = median(cpu);
}
// ads: 0 none, 1 as in play (banner shown), 2 the medium rectangle shown as well.
BENCHMARK(BM_RenderedFrame)->ArgNames({"scene", "ads"})->Args({1, 0})->Args({1, 1})->Args({1, 2})
    ->Args({2, 0})->Args({2, 1})->Args({2, 2})
    ->Unit(benchmark::kMillisecond)->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true);

// What drawing the banner adds to a rendered frame, measured in one run: frames with the
// banner shown and hidden take turns, so both see the same load on the machine.
// Counters: the median frame of each (wall: the rasteriser's threads included), the
// median CPU time of the whole process for each, and the banner's share of each.
void BM_BannerShare(benchmark::State& state) {
    auto s = sceneWithAds(int(state.range(0)), true);
    Runtime& rt = s->runtime();
    SceneObject* banners = findObject("AdBanners");
    if (!everyAdAlive() || !banners || !banners->activeSelf()) {
        state.SkipWithError("the banner is not showing");
        return;
    }
    auto* r = renderer720(state);
    if (!r) return;
    r->render();
    glFinish();
    std::vector<double> ms[2], cpu[2];
    bool shown = false;
    for (auto _ : state) {
        shown = !shown;
        banners->setActive(shown);
        rt.frame(kDt);
        auto t0 = std::chrono::steady_clock::now();
        double c0 = processCpuMs();
        r->render();
        glFinish();
        cpu[shown].push_back(processCpuMs() - c0);
        ms[shown].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    banners->setActive(true);
    state.counters["without_ms"] = median(ms[0]);
    state.counters["with_ms"] = median(ms[1]);
    state.counters["wall_share_pct"] = (median(ms[1]) / median(ms[0]) - 1) * 100;
    state.counters["cpu_share_pct"] = (median(cpu[1]) / median(cpu[0]) - 1) * 100;
}
BENCHMARK(BM_BannerShare)->ArgName("scene")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(600);

// The ads' own share of a frame, alone: the stand-ins' step (clock, cards) with every ad
// object alive and nothing due. Counters: allocations per step (must be 0).
void BM_AdsStepAlone(benchmark::State& state) {
    auto s = sceneWithAds(content::kDrivingScene, true);
    Runtime& rt = s->runtime();
    auto* ads = services::AdStandIns::current();
    double now = rt.realTime();
    long allocations = 0;
    for (auto _ : state) {
        long a0 = g_allocations.load(std::memory_order_relaxed);
        ads->step(now);
        allocations += g_allocations.load(std::memory_order_relaxed) - a0;
    }
    state.counters["allocs_per_step"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_AdsStepAlone)->Unit(benchmark::kNanosecond);

// One ad call made once the manager's record of calls is full (a long session: it keeps
// the last kMaxRecorded), offline, so the call is recorded and goes no further.
void BM_AdCallWithFullRecord(benchmark::State& state) {
    auto s = sceneWithAds(content::kMenuScene, true);
    Runtime& rt = s->runtime();
    AllAdsSettings* m = AllAdsSettings::Instance;
    rt.device.offline = true;
    AllAdsSettings::clearRecords();
    for (size_t i = 0; i < AllAdsSettings::kMaxRecorded; ++i) m->ShowRectBannerAd(AdPosition::BottomRight);
    for (auto _ : state) m->ShowRectBannerAd(AdPosition::BottomRight);
}
BENCHMARK(BM_AdCallWithFullRecord)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
