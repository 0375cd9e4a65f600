#include "ads/AllAdsSettings.h"

#include "platform/SceneObject.h"

AllAdsSettings* AllAdsSettings::Instance = nullptr;
bool AllAdsSettings::isSplashShowOnce = false;

namespace {
std::vector<std::string>& adStore() {
    static std::vector<std::string> calls;
    return calls;
}
std::vector<std::string>& analyticsStore() {
    static std::vector<std::string> events;
    return events;
}
}  // namespace

const char* adPositionName(AdPosition p) {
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

void AllAdsSettings::wake() {
    if (Instance && Instance != this) {
        ts::destroy(object());
        return;
    }
    Instance = this;
    object().surviveLoads();
}

void AllAdsSettings::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void AllAdsSettings::ShowPrimaryInterstitialSecondaryAd() { recordAdCall("ShowPrimaryInterstitialSecondaryAd"); }

void AllAdsSettings::ShowRectBannerAd(AdPosition position) {
    recordAdCall(std::string("ShowRectBannerAd(") + adPositionName(position) + ")");
}

void AllAdsSettings::HideRectBannerAd() { recordAdCall("HideRectBannerAd"); }

void AllAdsSettings::initMainMenuADs() { recordAdCall("initMainMenuADs"); }

void AllAdsSettings::ShowBannerAd(AdPosition position) {
    recordAdCall(std::string("ShowBannerAd(") + adPositionName(position) + ")");
}

void AllAdsSettings::ShowSplashInterstitial() { recordAdCall("ShowSplashInterstitial"); }

void AllAdsSettings::ShowSecondaryRewardedVideo() { recordAdCall("ShowSecondaryRewardedVideo"); }

void AllAdsSettings::LogEvent(const std::string& name) { recordAnalytics(name); }

const std::vector<std::string>& AllAdsSettings::adCalls() { return adStore(); }
const std::vector<std::string>& AllAdsSettings::analyticsEvents() { return analyticsStore(); }

void AllAdsSettings::clearRecords() {
    adStore().clear();
    analyticsStore().clear();
}

namespace {
// A long run keeps only the newest entries, as the log does.
void keepLast(std::vector<std::string>& record, std::string entry) {
    if (record.size() >= AllAdsSettings::kMaxRecorded)
        record.erase(record.begin(), record.begin() + std::ptrdiff_t(record.size() - AllAdsSettings::kMaxRecorded + 1));
    record.push_back(std::move(entry));
}
}  // namespace

void AllAdsSettings::recordAdCall(std::string call) { keepLast(adStore(), std::move(call)); }
void AllAdsSettings::recordAnalytics(std::string name) { keepLast(analyticsStore(), std::move(name)); }
