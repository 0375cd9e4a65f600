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

    void wake() override;
    void onDestroy() override;

    void ShowPrimaryInterstitialSecondaryAd();
    void ShowRectBannerAd(AdPosition position);
    void HideRectBannerAd();
    // Sends a named analytics event.
    void LogEvent(const std::string& name);

    // Everything received during the run, in order (kept through scene loads).
    static const std::vector<std::string>& adCalls();
    static const std::vector<std::string>& analyticsEvents();
    // Forgets the records (tests that start a new run in the same process).
    static void clearRecords();

protected:
    static void recordAdCall(std::string call);
    static void recordAnalytics(std::string name);
};
