#pragma once
// The ads manager: one instance for the whole run, kept through scene loads.
// Every scene carries a copy of its object; a copy that meets the live instance
// removes itself. For now it records the calls it receives.
#include <string>
#include <vector>

#include "platform/Component.h"

// Anchor positions of the primary ad network, in its order.
enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

const char* adPositionName(AdPosition p);

class AllAdsSettings : public ts::Component {
public:
    static AllAdsSettings* Instance;

    // Ad unit ids of the primary network and the secondary network's game and placements.
    std::string BannerAdUnitId, RectBannerAdUnitId, rewardedAdUnitId;
    std::vector<std::string> interstitialAdUnitId;
    std::string secondaryGameId, VIDEO_PLACEMENT, REWARDED_VIDEO_PLACEMENT;

    void wake() override;
    void onDestroy() override;

    void ShowPrimaryInterstitialSecondaryAd();
    void ShowRectBannerAd(AdPosition position);
    void HideRectBannerAd();
    // The main menu's ads.
    static bool isSplashShowOnce;  // the splash interstitial was asked for in this run
    void initMainMenuADs();
    void ShowBannerAd(AdPosition position);
    void ShowSplashInterstitial();
    void ShowSecondaryRewardedVideo();
    // Sends a named analytics event.
    void LogEvent(const std::string& name);

    // What was received during the run, in order (kept through scene loads): the last
    // kMaxRecorded entries of each.
    static constexpr size_t kMaxRecorded = 10000;
    static const std::vector<std::string>& adCalls();
    static const std::vector<std::string>& analyticsEvents();
    // Forgets the records (tests that start a new run in the same process).
    static void clearRecords();

protected:
    static void recordAdCall(std::string call);
    static void recordAnalytics(std::string name);
};
