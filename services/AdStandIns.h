#pragma once
// The stand-ins for the outside services the ads manager talks to, wired into a
// runtime: the two ad networks and the analytics service, their shared clock and ad
// screen. While it exists the game reaches them through platform/ (primaryAdNetwork(),
// secondaryAdNetwork(), analyticsService()).
//
// Each frame, in its input step (before the main-thread queue and the update), it
// advances the clock to the run's unscaled time, so every event due by then has been
// delivered, and ends a full-screen card whose time is up. A card still showing when
// the network goes away is cut off.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/AdCards.h"
#include "services/AdScreen.h"
#include "services/AnalyticsStandIn.h"
#include "services/EventClock.h"
#include "services/PrimaryAdNetworkStandIn.h"
#include "services/SecondaryAdNetworkStandIn.h"
#include "services/StandInSettings.h"

namespace ts {
class Runtime;
}

namespace ts::services {

class AdStandIns {
public:
    struct Setup {
        StandInSettings settings;
        std::vector<SecondaryAdNetworkStandIn::PlacementInfo> placements;
        std::filesystem::path analyticsFile;  // empty: nothing on disk
        std::vector<HouseAd> houseAds;         // what the cards advertise, in turn
    };

    AdStandIns(Runtime& rt, Setup setup);
    ~AdStandIns();
    AdStandIns(const AdStandIns&) = delete;
    AdStandIns& operator=(const AdStandIns&) = delete;

    // The one set wired in now, or nullptr.
    static AdStandIns* current();

    StandInSettings& settings() { return settings_; }
    EventClock& clock() { return clock_; }
    AdScreen& screen() { return screen_; }
    PrimaryAdNetworkStandIn& primary() { return *primary_; }
    SecondaryAdNetworkStandIn& secondary() { return *secondary_; }
    AnalyticsStandIn& analytics() { return *analytics_; }

    // The frame's step: end cards whose time is up, deliver what is due by `now`, and
    // bring the cards on the screen in line.
    void step(double now);

private:
    class FrameStep;
    Runtime& rt_;
    StandInSettings settings_;
    EventClock clock_;
    AdScreen screen_;
    std::unique_ptr<PrimaryAdNetworkStandIn> primary_;
    std::unique_ptr<SecondaryAdNetworkStandIn> secondary_;
    std::unique_ptr<AnalyticsStandIn> analytics_;
    std::unique_ptr<AdCards> cards_;
    std::unique_ptr<FrameStep> frameStep_;
};

}  // namespace ts::services
