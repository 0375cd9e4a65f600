#pragma once
// A runtime with the ad stand-ins wired in. Device facts are fixed per test; the run is a
// development build unless a test says otherwise. No component: AdsFixture.h adds the
// ads manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "services/AdStandIns.h"

struct StandInsFixture : ::testing::Test {
    static constexpr double kDt = 1.0 / 60;
    ts::Runtime rt{ts::DeviceConfig{3072, false, true}};
    std::unique_ptr<ts::services::AdStandIns> standIns;
    std::vector<ts::LogCapture::Line> log;

    StandInsFixture() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        ts::LogCapture::setEchoLevel(3);  // the tests read the log; keep it off the terminal
        wire({});
    }

    // Wires the stand-ins in afresh with these settings.
    void wire(ts::services::StandInSettings s) {
        standIns.reset();
        ts::services::AdStandIns::Setup setup;
        setup.settings = s;
        setup.placements = {{"video", ts::services::SecondaryAdNetworkStandIn::PlacementKind::Video},
                            {"rewardedVideo", ts::services::SecondaryAdNetworkStandIn::PlacementKind::Rewarded}};
        standIns = std::make_unique<ts::services::AdStandIns>(rt, std::move(setup));
    }
    ts::services::StandInSettings& settings() { return standIns->settings(); }
    ts::services::AdScreen& screen() { return standIns->screen(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    void run(double seconds) { frames(int(seconds / kDt + 0.5)); }

    // Log lines since the fixture began.
    const std::vector<ts::LogCapture::Line>& lines() {
        auto more = ts::LogCapture::take();
        log.insert(log.end(), more.begin(), more.end());
        return log;
    }
    int logged(const std::string& text, const std::string& level = "info") {
        auto& l = lines();
        return int(std::count_if(l.begin(), l.end(), [&](auto& x) { return x.text == text && x.level == level; }));
    }
    int cash() { return ts::Prefs::getInt("TotalCash"); }
};
