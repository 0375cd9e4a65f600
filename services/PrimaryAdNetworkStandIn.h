#pragma once
// The primary ad network's stand-in. No real network is reachable here, so it serves
// the game's own house ads: a load succeeds or fails by the fill share, after the
// latency; a shown interstitial or rewarded video is a card on the AdScreen. Every
// event is delivered on this network's own thread through the EventClock.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/PrimaryAdNetwork.h"
#include "services/AdScreen.h"
#include "services/EventClock.h"
#include "services/StandInSettings.h"

namespace ts::services {

class PrimaryAdNetworkStandIn : public PrimaryAdNetwork {
public:
    static constexpr const char* kName = "Tern Ads";
    enum class State { NotStarted, Starting, Ready, Failed };

    PrimaryAdNetworkStandIn(EventClock& clock, const StandInSettings& settings, AdScreen& screen);
    ~PrimaryAdNetworkStandIn() override;

    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) override;

    State state() const { return state_; }
    static const char* stateName(State s);
    std::thread::id threadId() const { return worker_.id(); }

    // What a view or ad made here looks like from outside (for drawing and the dump).
    struct BannerInfo {
        std::string unit;
        AdSize size = AdSize::Banner;
        AdPosition position = AdPosition::Top;
        bool shown = false;   // asked to show and not hidden since
        bool loaded = false;  // its load succeeded
    };
    struct AdInfo {
        std::string unit;
        bool showing = false;
    };
    // nullopt for objects that this stand-in did not make.
    static std::optional<BannerInfo> info(const BannerView* view);
    static std::optional<AdInfo> info(const InterstitialAd* ad);
    static std::optional<AdInfo> info(const RewardedAd* ad);
    // The banner views not destroyed yet, oldest first.
    std::vector<BannerInfo> liveBanners() const;
    // The newest view of this size that is on the screen (loaded, shown, not destroyed), or
    // nullptr; and a count that changes whenever what the banners show may have changed.
    const BannerView* visibleBanner(AdSize size) const;
    unsigned bannerVersion() const { return bannerVersion_; }
    // Runs on the main thread when a banner is shown, hidden, moved or destroyed.
    std::function<void()> onBannerChange;

    class Banner;
    class Interstitial;
    class Rewarded;

private:
    friend class Banner;
    friend class Interstitial;
    friend class Rewarded;
    bool nextLoadSucceeds() { return loadSucceeds(settings_.fill, loads_++); }
    void schedule(std::function<void()> fn);

    EventClock& clock_;
    const StandInSettings& settings_;
    AdScreen& screen_;
    std::atomic<State> state_{State::NotStarted};
    unsigned long loads_ = 0;
    std::vector<std::weak_ptr<Banner>> banners_;
    std::atomic<unsigned> bannerVersion_{0};
    // Ads made here may outlive the network (their owner goes later); they ask this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    EventClock::Worker worker_;  // last: it goes first, while the rest is still there
};

}  // namespace ts::services
