#pragma once
// A runtime with an in-memory store, the game's scenes and the run-wide state reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ads/AllAdsSettings.h"
#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "frontend/MenuManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Prefs.h"
#include "platform/Widgets.h"
#include "services/AndroidBridge.h"

#if __has_include("engine/physics/PhysicsWorld.h")
#include "engine/physics/PhysicsWorld.h"
#define TS_TEST_PHYSICS 1
#endif
#if __has_include("tween/TweenSystem.h")
#include "tween/TweenSystem.h"
#define TS_TEST_TWEEN 1
#endif

struct FrontendFixture : ::testing::Test {
    ts::Runtime rt;
#ifdef TS_TEST_PHYSICS
    ts::PhysicsWorld physics{rt};
#endif
    std::vector<ts::LogCapture::Line> log;

    explicit FrontendFixture(std::unique_ptr<ts::PreferenceStore> store = std::make_unique<ts::PreferenceStore>()) {
        rt.setPrefs(std::move(store));
#ifdef TS_TEST_TWEEN
        ts::TweenSystem::install(rt);
#endif
        AllAdsSettings::clearRecords();
        AllAdsSettings::isSplashShowOnce = false;
        LevelSelection::Level_No = 0;
        MenuManager::IsSound = true;
        GameManagerGlobal::Instance().carContrlSelected = 0;
        ts::Pointer::reset();
        ts::services::AndroidBridgeStandIn::reset();
        ts::LogCapture::setEchoLevel(3);
        ts::LogCapture::take();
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

    ts::SceneObject& obj(std::string_view path) {
        std::string suffix = "/" + std::string(path);
        for (auto* o : rt.objects()) {
            if (o->destroyed()) continue;
            std::string p = o->path();
            if (p == path || (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0))
                return *o;
        }
        ADD_FAILURE() << "no object " << path;
        throw std::runtime_error("no object");
    }
    bool active(std::string_view path) { return obj(path).activeInHierarchy(); }
    bool press(std::string_view path) {
        auto* b = obj(path).get<ts::Button>();
        return b && b->press();
    }
    std::string text(std::string_view path) { return obj(path).get<ts::TextLabel>()->text; }
    std::string picture(std::string_view path) { return obj(path).get<ts::Image>()->picture; }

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
