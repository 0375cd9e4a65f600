#pragma once
// A runtime with the tween system and a physics world, and helpers to run it (the test
// main gives each test a fresh run).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "tween/TweenSystem.h"

namespace props_test {

constexpr double kDt = 1.0 / 64;  // exact in binary

struct PropsFixture : ::testing::Test {
    ts::Runtime rt;
    std::unique_ptr<ts::PhysicsWorld> physics;
    PropsFixture() {
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        ts::TweenSystem::install(rt);
        physics = ts::PhysicsWorld::install(rt);
    }

    void runFor(double seconds, double dt = kDt) {
        const double end = rt.time() + seconds;
        while (rt.time() + 1e-9 < end) rt.frame(dt);
    }
    void runUntil(double t, double dt = kDt) { runFor(t - rt.time(), dt); }

    // Texts of the log lines written since the last call.
    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (auto& l : ts::LogCapture::take()) out.push_back(l.text);
        return out;
    }
};

}  // namespace props_test
