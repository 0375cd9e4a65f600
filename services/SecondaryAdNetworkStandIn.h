#pragma once
// The second ad network's stand-in: placements by id, each a rewarded video or a
// skippable video (an interstitial), served as house-ad cards on the AdScreen. Loads
// succeed by the fill share; every report arrives on this network's own thread, after
// the latency, through the EventClock.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/SecondaryAdNetwork.h"
#include "services/AdScreen.h"
#include "services/EventClock.h"
#include "services/StandInSettings.h"

namespace ts::services {

class SecondaryAdNetworkStandIn : public SecondaryAdNetwork {
public:
    static constexpr const char* kName = "Quill Video";
    enum class PlacementKind { Video, Rewarded };
    struct PlacementInfo {
        std::string id;
        PlacementKind kind;
    };

    SecondaryAdNetworkStandIn(EventClock& clock, const StandInSettings& settings, AdScreen& screen,
                              std::vector<PlacementInfo> placements);

    void initialize(const std::string& gameId, bool testMode,
                    std::shared_ptr<SecondaryInitListener> listener) override;
    bool isInitialized() const override { return initialised_; }
    void load(const std::string& placementId, std::shared_ptr<SecondaryLoadListener> listener) override;
    void show(const std::string& placementId, std::shared_ptr<SecondaryShowListener> listener) override;

    bool started() const { return started_; }
    bool testMode() const { return testMode_; }
    // The placement whose card is on the screen, or empty.
    const std::string& showing() const { return showing_; }
    bool ready(const std::string& placementId) const;
    std::thread::id threadId() const { return worker_.id(); }

private:
    struct Placement {
        explicit Placement(PlacementInfo s) : info(std::move(s)) {}
        PlacementInfo info;
        std::atomic<bool> ready{false};
    };
    Placement* find(const std::string& id);
    const Placement* find(const std::string& id) const;
    void schedule(std::function<void()> fn);

    EventClock& clock_;
    const StandInSettings& settings_;
    AdScreen& screen_;
    std::vector<std::unique_ptr<Placement>> placements_;
    std::atomic<bool> initialised_{false};
    bool started_ = false, testMode_ = false;
    unsigned long loads_ = 0;
    std::string showing_;
    EventClock::Worker worker_;  // last: it goes first
};

}  // namespace ts::services
