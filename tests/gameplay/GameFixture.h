#pragma once
// A runtime with an in-memory store and the run-wide state of the game reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"
#include "platform/Vehicle.h"

#if __has_include("engine/physics/PhysicsWorld.h")
#include "engine/physics/PhysicsWorld.h"
#define TS_TEST_PHYSICS 1
#endif
#if __has_include("tween/TweenSystem.h")
#include "tween/TweenSystem.h"
#define TS_TEST_TWEEN 1
#endif

struct GameFixture : ::testing::Test {
    ts::Runtime rt;
#ifdef TS_TEST_PHYSICS
    ts::PhysicsWorld physics{rt};
#endif

    GameFixture() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
#ifdef TS_TEST_TWEEN
        ts::TweenSystem::install(rt);
#endif
        AllAdsSettings::clearRecords();
        LevelSelection::Level_No = 0;
        GameManager::Counter = 0;
        GameManager::continueVideoSecondary = false;
        GameManagerGlobal::Instance().carContrlSelected = 0;
        ts::OnScreenControls::scheme = ts::ControlScheme::SteeringWheel;
        ts::LogCapture::setEchoLevel(3);
        ts::LogCapture::take();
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
