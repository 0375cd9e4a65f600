#pragma once
// The ads manager: the only part of the game that talks to the two ad networks and
// the analytics service. One instance for the whole run, kept through scene loads;
// every scene that carries a copy of its object meets the live instance and removes
// the copy.
//
// Callers never wait and never learn whether an ad was shown: every operation returns
// at once and does nothing when the network is unreachable, the device too small or
// the ad not ready. The only way an ad pays is GrantReward (250 to "TotalCash").
//
// Threads: the networks report on threads of their own. Handlers write only log lines,
// the two banner loaded flags and the analytics dependency status there (atomics), and
// hand every other change to the main-thread queue, which runs it at the next frame.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"
#include "platform/Component.h"
#include "platform/PrimaryAdNetwork.h"
#include "platform/SecondaryAdNetwork.h"

using AdPosition = ts::AdPosition;
using ts::adPositionName;

class AllAdsSettings : public ts::Component {
public:
    static bool mainMenuAdsInitOnce;
    static bool gamePlayAdsInitOnce;
    bool interstitialSecondaryBool = false;
    bool rewardedSecondaryBool = false;
    bool isShowLogs = false;
    bool isTestAds = false;
    // Until the check completes: the catch-all unavailable value.
    std::atomic<ts::DependencyStatus> dependencyStatus{ts::DependencyStatus::UnavailableOther};
    static AllAdsSettings* Instance;
    static bool isSplashShowOnce;  // the main menu's: the splash interstitial was asked for
    std::shared_ptr<ts::BannerView> bannerView;
    std::shared_ptr<ts::BannerView> bannerViewRect;
    std::shared_ptr<ts::InterstitialAd> interstitial;
    std::shared_ptr<ts::RewardedAd> rewardedAd;
    // Scene-assigned configuration.
    std::string BannerAdUnitId, RectBannerAdUnitId;
    std::vector<std::string> interstitialAdUnitId;  // at least two entries
    std::string rewardedAdUnitId;
    AdPosition bannerAdPosition = AdPosition::TopRight;
    AdPosition rectBannerAdPosition = AdPosition::BottomRight;
    std::atomic<bool> isBannerAdLoaded{false};
    std::atomic<bool> isRectBannerAdLoaded{false};
    std::string secondaryGameId, VIDEO_PLACEMENT, REWARDED_VIDEO_PLACEMENT;
    int _interstitialCount = 0;

    AllAdsSettings();
    ~AllAdsSettings() override;

    void wake() override;   // creation
    void start() override;
    void onDestroy() override;

    // Banners and interstitials.
    void ShowBannerAd(AdPosition position);
    void ShowRectBannerAd(AdPosition position);
    void HideRectBannerAd();
    void ShowPrimaryInterstitialSecondaryAd();
    void ShowSplashInterstitial();
    void ShowInterstitialAd2();
    void InitGamePlayStartADs();
    void RequestBannerAd(AdPosition position);
    void RequestRectBannerAd(AdPosition position);

    // Analytics.
    void LogEvent(const std::string& name);

    // Rewarded videos and the second network.
    void initMainMenuADs();
    void ShowSecondaryRewardedVideo();
    void GrantReward();
    void OnSecondaryInitComplete();
    void OnSecondaryInitFailed(ts::SecondaryInitError error, const std::string& message);
    void OnSecondaryAdLoaded(const std::string& placementId);
    void OnSecondaryAdFailedToLoad(const std::string& placementId, ts::SecondaryLoadError error,
                                   const std::string& message);
    void OnSecondaryShowFailure(const std::string& placementId, ts::SecondaryShowError error,
                                const std::string& message);
    void OnSecondaryShowStart(const std::string& placementId);
    void OnSecondaryShowClick(const std::string& placementId);
    void OnSecondaryShowComplete(const std::string& placementId, ts::SecondaryShowResult result);

    // The public calls received during the run and the analytics events asked for, in
    // order (kept through scene loads, for the state dump): the last kMaxRecorded of each.
    static constexpr size_t kMaxRecorded = 10000;
    static std::vector<std::string> adCalls();
    static std::vector<std::string> analyticsEvents();
    // Forgets the records (tests that start a new run in the same process).
    static void clearRecords();

private:
    class Relay;

    ts::Routine InitPrimarySDK();
    void HandleInitCompleteAction(const ts::InitializationStatus& status);
    ts::Routine PrimaryADsInit();
    void RequestInterstitialAd2();
    ts::AdRequest CreateAdRequest() const;
    void OnBannerAdLoaded(const void* sender, const ts::AdEventArgs& args);
    void OnBannerAdFailedToLoad(const void* sender, const ts::AdEventArgs& args);
    void OnRectBannerAdLoaded(const void* sender, const ts::AdEventArgs& args);
    void OnRectBannerAdFailedToLoad(const void* sender, const ts::AdEventArgs& args);
    void OnInterstitialAdLoaded(const void* sender, const ts::AdEventArgs& args);
    void OnInterstitialAdOpened(const void* sender, const ts::AdEventArgs& args);
    void OnInterstitialAdFailedToLoad(const void* sender, const ts::AdEventArgs& args);
    void OnInterstitialAdFailedToShow(const void* sender, const ts::AdEventArgs& args);
    void OnInterstitialAdClosed(const void* sender, const ts::AdEventArgs& args);

    void AnalyticsInitialization();

    void RequestRewardedAd();
    void onRewardedAdLoaded(const void* sender, const ts::AdEventArgs& args);
    void onRewardedAdOpened(const void* sender, const ts::AdEventArgs& args);
    void onRewardedAdFailedToShow(const void* sender, const ts::AdEventArgs& args);
    void onRewardedAdClosed(const void* sender, const ts::AdEventArgs& args);
    void onUserEarnedReward(const void* sender, const ts::AdEventArgs& args);

    // Writes an information line while isShowLogs is on.
    void log(const std::string& line) const;
    // Runs fn on the main thread at the next frame, while this manager still exists.
    template <class Fn>
    void handOver(Fn fn);
    template <class Handler>
    ts::AdEventHandler handler(Handler h);
    // Sets the secondary readiness flag of a placement (both ids are compared).
    void markPlacementReady(const std::string& placementId);
    void destroyAdObjects();

    std::shared_ptr<Relay> relay_;
    bool warnedShortUnitList_ = false;
};
