#pragma once
// The primary ad network as the ads manager uses it: start-up, banner views in two
// sizes, interstitial and rewarded ads, and ad requests.
//
// Every operation returns at once. The network reports its events later, on a thread
// of its own: a handler may write atomics and log lines there and must hand any other
// change to the main thread (postToMainThread, the main-thread queue). Handlers are
// subscribed before the ad is loaded and not changed afterwards. A destroyed ad
// reports nothing more.
#include <functional>
#include <memory>
#include <string>

namespace ts {

// The network's anchor set, in its order.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

inline const char* adPositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top: return "Top";
        case AdPosition::Bottom: return "Bottom";
        case AdPosition::TopLeft: return "TopLeft";
        case AdPosition::TopRight: return "TopRight";
        case AdPosition::BottomLeft: return "BottomLeft";
        case AdPosition::BottomRight: return "BottomRight";
        case AdPosition::Center: return "Center";
    }
    return "Unknown";
}

// The standard banner and the medium rectangle.
enum class AdSize { Banner, MediumRectangle };

// An ad request. It carries nothing: no keywords, targeting or extras.
class AdRequest {
public:
    class Builder {
    public:
        AdRequest build() const { return AdRequest(); }
    };
};

// What an event carries besides its sender: the network's message for failures, the
// reward for an earned reward.
struct AdEventArgs {
    std::string message;
    std::string rewardType;
    double rewardAmount = 0;
};
using AdEventHandler = std::function<void(const void* sender, const AdEventArgs& args)>;

struct InitializationStatus {};

class BannerView {
public:
    virtual ~BannerView() = default;
    AdEventHandler onLoaded, onFailedToLoad;
    virtual void load(const AdRequest& request) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual void destroy() = 0;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    AdEventHandler onLoaded, onOpening, onFailedToLoad, onFailedToShow, onClosed;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    AdEventHandler onLoaded, onOpening, onFailedToShow, onEarnedReward, onClosed;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class PrimaryAdNetwork {
public:
    virtual ~PrimaryAdNetwork() = default;
    // May throw (the network could not start); `onComplete` runs once it is ready.
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitialAd(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewardedAd(const std::string& adUnitId) = 0;
};

// The network's test ad units, used in development builds.
inline constexpr const char* kTestBannerAdUnitId = "tern-test/banner-0000";
inline constexpr const char* kTestInterstitialAdUnitId = "tern-test/interstitial-0000";
inline constexpr const char* kTestRewardedAdUnitId = "tern-test/rewarded-0000";

// The network the game reaches, set by whoever wires the services (none: no ads).
inline PrimaryAdNetwork*& primaryAdNetworkSlot() {
    static PrimaryAdNetwork* network = nullptr;
    return network;
}
inline PrimaryAdNetwork* primaryAdNetwork() { return primaryAdNetworkSlot(); }

}  // namespace ts
