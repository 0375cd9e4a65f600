/*
 * Starts, queries and cancels tweens by forwarding to the TweenSystem of the current runtime,
 * keeping no state here. Without such a system, starting logs an error and returns 0, while the
 * other calls do nothing or report none. TweenSystem::step calls back into ease for curves other
 * than Linear.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "tween/TweenSystem.h"

namespace ts::Tween {

namespace {

TweenId start(SceneObject& obj, TweenSystem::Kind kind, const TweenSettings& s) {
    TweenSystem* sys = TweenSystem::current();
    if (!sys) {
        Log::error("tween on " + obj.path() + " refused: no tween system on this runtime");
        return 0;
    }
    return sys->add(obj, kind, s);
}

}  // namespace

TweenId moveTo(SceneObject& obj, const TweenSettings& s) { return start(obj, TweenSystem::Kind::MoveTo, s); }
TweenId rotateTo(SceneObject& obj, const TweenSettings& s) { return start(obj, TweenSystem::Kind::RotateTo, s); }
TweenId rotateBy(SceneObject& obj, const TweenSettings& s) { return start(obj, TweenSystem::Kind::RotateBy, s); }

bool running(TweenId id) {
    TweenSystem* sys = TweenSystem::current();
    // Id 0 is what a refused start returns, so it never counts as running.
    return id != 0 && sys && sys->running(id);
}

void cancel(TweenId id) {
    if (TweenSystem* sys = TweenSystem::current()) sys->cancel(id);
}

void cancelAll(SceneObject& obj) {
    if (TweenSystem* sys = TweenSystem::current()) sys->cancelAll(obj);
}

int countOn(const SceneObject& obj) {
    TweenSystem* sys = TweenSystem::current();
    return sys ? sys->countOn(obj) : 0;
}

float ease(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
    case Ease::Linear: return t;
    // The formula alone gives 2^-10, about 0.001, at t = 0, so the end is set exactly.
    case Ease::InExpo: return t <= 0 ? 0.0f : std::pow(2.0f, 10.0f * t - 10.0f);
    case Ease::OutExpo: return t >= 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t <= 0) return 0.0f;
        if (t >= 1) return 1.0f;
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2 : (2 - std::pow(2.0f, -20.0f * t + 10.0f)) / 2;
    }
    return t;
}

}  // namespace ts::Tween
