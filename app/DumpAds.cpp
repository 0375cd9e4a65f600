// Dump keys of the ads manager and the stand-in services: adState and analyticsService
// (docs/dump.md). The `ads` and `analytics` records are the manager's own.
#include "ads/AllAdsSettings.h"
#include "app/Dump.h"

#include <nlohmann/json.hpp>

#include "app/GameSetup.h"
#include "platform/Rendering.h"
#include "services/AdStandIns.h"

namespace ts::game {

namespace {

using services::PrimaryAdNetworkStandIn;



Json bannerJson(const std::shared_ptr<BannerView>& view, bool loaded, AdPosition stored) {
    auto info = view ? PrimaryAdNetworkStandIn::info(view.get()) : std::nullopt;
    return Json{{"exists", bool(view)},
                {"loaded", loaded},
                {"shown", info && info->shown},
                {"position", adPositionName(info ? info->position : stored)},
                {"unit", info ? Json(info->unit) : Json(nullptr)}};
}

// Serves the interstitial and the rewarded ad alike; the type needs isLoaded and a matching info
// overload. Here loaded is asked of the ad itself, not of a manager flag. The null test comes
// first because either ad may not exist yet.
template <class Ad>
Json fullScreenJson(const std::shared_ptr<Ad>& ad) {
    auto info = ad ? PrimaryAdNetworkStandIn::info(ad.get()) : std::nullopt;
    return Json{{"exists", bool(ad)},
                {"loaded", ad && ad->isLoaded()},
                {"showing", info && info->showing},
                {"unit", info ? Json(info->unit) : Json(nullptr)}};
}

Json adStateJson() {
    AllAdsSettings* m = AllAdsSettings::Instance;
    auto* standIns = services::AdStandIns::current();
    if (!m) return nullptr;
    Json a;
    a["primary"] = standIns ? PrimaryAdNetworkStandIn::stateName(standIns->primary().state()) : "not started";
    a["banner"] = bannerJson(m->bannerView, m->isBannerAdLoaded, m->bannerAdPosition);
    a["rect"] = bannerJson(m->bannerViewRect, m->isRectBannerAdLoaded, m->rectBannerAdPosition);
    a["interstitial"] = fullScreenJson(m->interstitial);
    a["rewarded"] = fullScreenJson(m->rewardedAd);
    a["interstitialCount"] = m->_interstitialCount;
    // An empty name means no ad is showing and is written as null. The pointer stands for both
    // cases without copying the string.
    const std::string* showing = standIns && !standIns->secondary().showing().empty() ? &standIns->secondary().showing()
                                                                                        : nullptr;
    a["secondary"] = Json{{"initialised", standIns && standIns->secondary().isInitialized()},
                          {"testMode", standIns && standIns->secondary().testMode()},
                          {"rewardedSecondaryBool", m->rewardedSecondaryBool},
                          {"interstitialSecondaryBool", m->interstitialSecondaryBool},
                          {"showing", showing ? Json(*showing) : Json(nullptr)}};
    a["isShowLogs"] = m->isShowLogs;
    a["isTestAds"] = m->isTestAds;
    // These two are global render settings and not fields of the manager.
    a["textureLimit"] = RenderSettings::textureLimit;
    a["pixelLightCount"] = RenderSettings::pixelLightCount;
    return a;
}

Json analyticsServiceJson() {
    auto* standIns = services::AdStandIns::current();
    if (!standIns) return nullptr;
    auto& service = standIns->analytics();
    // Starts as an array so that an empty list is written as [] and not as null.
    Json received = Json::array();
    for (auto& e : service.received()) received.push_back(e);
    return Json{{"dependencyStatus", services::AnalyticsStandIn::checkName(service.check())},
                {"collection", service.collection()},
                {"received", received}};
}

}  // namespace

// Registers a function rather than values, so both keys are worked out afresh at each dump.
// Calling this twice would only do the same work twice, since the keys are assigned and not
// appended.
void addAdsDumpSection() {
    addDumpSection([](Runtime&, Json& d) {
        d["adState"] = adStateJson();
        d["analyticsService"] = analyticsServiceJson();
    });
}

// Reads a static list, so it works without a live manager, unlike adState. The same holds for
// adsJson.
Json analyticsJson() {
    Json a = Json::array();
    for (auto& e : AllAdsSettings::analyticsEvents()) a.push_back(e);
    return a;
}

Json adsJson() {
    Json a = Json::array();
    for (auto& e : AllAdsSettings::adCalls()) a.push_back(e);
    return a;
}

}  // namespace ts::game
