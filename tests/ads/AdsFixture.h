#pragma once
// The stand-ins' runtime with an ads manager configured as the scenes configure it.
#include <string>
#include <utility>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "tests/ads/StandInsFixture.h"

struct AdsFixture : StandInsFixture {
    // The manager as the scenes set it up, woken after its fields are set.
    AllAdsSettings& manager(std::vector<std::string> interstitialIds = {"inter-0", "inter-1"}) {
        auto& o = ts::createObject("AllAdsSettings");
        o.setActive(false);
        auto& m = o.add<AllAdsSettings>();
        m.BannerAdUnitId = "banner-unit";
        m.RectBannerAdUnitId = "rect-unit";
        m.interstitialAdUnitId = std::move(interstitialIds);
        m.rewardedAdUnitId = "rewarded-unit";
        m.secondaryGameId = "game-1";
        m.VIDEO_PLACEMENT = "video";
        m.REWARDED_VIDEO_PLACEMENT = "rewardedVideo";
        o.setActive(true);
        return m;
    }
};
