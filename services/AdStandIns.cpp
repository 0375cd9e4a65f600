/*
 * Wires the ad networks, analytics and cards around one clock, settings object and ad screen, and
 * publishes them in the platform slots. A runtime system drives step() each frame, while the
 * change callbacks sync the cards between frames too.
 */
#include "services/AdStandIns.h"

#include <stdexcept>

#include "engine/core/Runtime.h"

namespace ts::services {

namespace {
AdStandIns* g_current = nullptr;
}

class AdStandIns::FrameStep : public System {
public:
    explicit FrameStep(AdStandIns& s) : s_(s) {}
    void input() override { s_.step(s_.rt_.realTime()); }
    void objectDestroyed(SceneObject& obj) override { s_.cards_->forget(obj); }

private:
    AdStandIns& s_;
};

AdStandIns::AdStandIns(Runtime& rt, Setup setup) : rt_(rt), settings_(setup.settings) {
    // Thrown before any slot is written, so the set already wired in stays as it was.
    if (g_current) throw std::logic_error("only one set of ad stand-ins may be wired in at a time");
    primary_ = std::make_unique<PrimaryAdNetworkStandIn>(clock_, settings_, screen_);
    secondary_ = std::make_unique<SecondaryAdNetworkStandIn>(clock_, settings_, screen_, std::move(setup.placements));
    analytics_ = std::make_unique<AnalyticsStandIn>(clock_, settings_, std::move(setup.analyticsFile));
    cards_ = std::make_unique<AdCards>(screen_, *primary_, std::move(setup.houseAds));
    // What the player sees follows a show or a close at once, so it takes the input at once.
    screen_.onChange = [this] { cards_->sync(clock_.now()); };
    primary_->onBannerChange = [this] { cards_->sync(clock_.now()); };
    frameStep_ = std::make_unique<FrameStep>(*this);
    // Brought up to the run's time before anything is scheduled: at 40, a delay of 0.5 falls due
    // at 40.5, not at 0.5.
    clock_.advanceTo(rt.realTime());
    rt.addSystem(frameStep_.get());
    primaryAdNetworkSlot() = primary_.get();
    secondaryAdNetworkSlot() = secondary_.get();
    analyticsServiceSlot() = analytics_.get();
    g_current = this;
}

AdStandIns::~AdStandIns() {
    g_current = nullptr;
    primaryAdNetworkSlot() = nullptr;
    secondaryAdNetworkSlot() = nullptr;
    analyticsServiceSlot() = nullptr;
    // The runtime may be gone or replaced by now, so rt_ is used only while it is the current one.
    if (Runtime::exists() && &Runtime::current() == &rt_) rt_.removeSystem(frameStep_.get());
    // Nothing more is delivered: the workers go with their stand-ins.
    clock_.dropAll();
}

AdStandIns* AdStandIns::current() { return g_current; }

void AdStandIns::step(double now) {
    // Ticked before the network check, so a card that runs out in the frame the connection drops
    // still counts as completed.
    screen_.tick(now);
    if (screen_.showing() && !rt_.networkReachable()) screen_.interrupt();
    clock_.advanceTo(now);
    cards_->sync(now);
}

}  // namespace ts::services
