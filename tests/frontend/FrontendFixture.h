#pragma once
// A runtime with an in-memory store, physics, tweens and the game's scenes (the test
// main gives each test a fresh run).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "frontend/MenuManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"
#include "services/AndroidBridge.h"
#include "tests/support/SceneObjects.h"
#include "tween/TweenSystem.h"

struct FrontendFixture : ::testing::Test, ts::test::ObjectsByPath {
    ts::Runtime rt;
    ts::PhysicsWorld physics{rt};
    std::vector<ts::LogCapture::Line> log;

    FrontendFixture() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        rt.device.developmentBuild = true;  // the ads manager leaves the log on
        ts::TweenSystem::install(rt);
        ts::LogCapture::setEchoLevel(3);  // the tests read the log; keep it off the terminal
        ts::content::registerScenes();
    }

    static constexpr double kDt = 1.0 / 60;
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(kDt);
    }
    // Runs whole frames until `seconds` more of game time have passed.
    void run(double seconds) {
        double until = rt.time() + seconds - 1e-9;
        while (rt.time() < until) rt.frame(kDt);
    }
    // Runs frames (at most `limit` seconds) until the scene with this index is loaded.
    bool runUntilScene(int index, double limit) {
        double until = rt.time() + limit;
        while (rt.currentScene() != index && rt.time() < until) rt.frame(kDt);
        return rt.currentScene() == index;
    }

    bool logged(const std::string& level, const std::string& line) {
        auto more = ts::LogCapture::take();
        log.insert(log.end(), more.begin(), more.end());
        return std::any_of(log.begin(), log.end(),
                           [&](const ts::LogCapture::Line& l) { return l.level == level && l.text == line; });
    }
    static int count(const std::vector<std::string>& v, const std::string& s) {
        return int(std::count(v.begin(), v.end(), s));
    }
};
