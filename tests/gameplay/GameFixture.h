#pragma once
// A runtime with an in-memory store, physics and tweens (the test main gives each test
// a fresh run).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Vehicle.h"
#include "tests/support/SceneObjects.h"
#include "tween/TweenSystem.h"

struct GameFixture : ::testing::Test, ts::test::ObjectsByPath {
    ts::Runtime rt;
    ts::PhysicsWorld physics{rt};

    GameFixture() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        rt.device.developmentBuild = true;  // the ads manager leaves the log on
        ts::TweenSystem::install(rt);
        ts::LogCapture::setEchoLevel(3);  // the tests read the log; keep it off the terminal
    }

    static constexpr double kDt = 1.0 / 60;
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    // Runs frames until `seconds` of real frame time have passed.
    void run(double seconds) { frames(int(seconds / kDt + 0.5)); }

    static bool logged(const std::vector<ts::LogCapture::Line>& lines, const std::string& level,
                       const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const ts::LogCapture::Line& l) { return l.level == level && l.text == text; });
    }
    static bool loggedContaining(const std::vector<ts::LogCapture::Line>& lines, const std::string& level,
                                 const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const ts::LogCapture::Line& l) {
            return l.level == level && l.text.find(part) != std::string::npos;
        });
    }
    static int countOf(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }
};
