#pragma once
// Value tweens on scene objects: move to, rotate to, rotate by.
//
// A tween is stepped once per frame on scaled game time for as long as its object
// exists, active or not, and dies with it. Only the axes given a value are animated;
// the others are left as they are.
//
//   // a pole that sinks to y = 1 and rises back, forever, after `delay` seconds
//   ts::Tween::moveTo(obj, {.y = 1, .speed = 2, .loop = ts::Loop::PingPong, .delay = delay});
//   // a button that rocks 0.04 of a turn about its own z axis
//   ts::Tween::rotateBy(obj, {.z = 0.04f, .ease = ts::Ease::InExpo, .speed = 100,
//                             .loop = ts::Loop::PingPong, .delay = 0.1f});
#include <cstdint>
#include <optional>

#include "platform/SceneObject.h"

namespace ts {

enum class Ease {
    Linear,
    InExpo,     // 2^(10(t-1)): slow start, fast end
    OutExpo,
    InOutExpo,
};

enum class Loop {
    None,      // one leg, then the tween ends at its target
    Restart,   // start -> target, jump back, again
    PingPong,  // start -> target -> start -> ...; the way back is the way there played backwards
};

enum class Space { World, Local };

struct TweenSettings {
    // Per-axis targets. moveTo: position; rotateTo: Euler angles in degrees;
    // rotateBy: amounts in fractions of a full turn about the object's own axes.
    std::optional<float> x = std::nullopt, y = std::nullopt, z = std::nullopt;
    Ease ease = Ease::Linear;
    // > 0: the duration of a leg is distance / speed (units or degrees per second),
    // measured when the tween starts moving. 0: `duration` is used.
    float speed = 0;
    float duration = 1;  // seconds per leg when speed is 0
    Loop loop = Loop::None;
    // Loops: legs there (Restart) or there-and-back cycles (PingPong); -1 forever.
    int loops = -1;
    float delay = 0;  // seconds before the first movement
    // moveTo and rotateTo; rotateBy always turns about the object's own axes.
    Space space = Space::World;
};

// 0 means "no tween" (the settings were refused; the reason is in the log).
using TweenId = uint64_t;

namespace Tween {
// Start values are read when the delay has passed. A zero distance means no movement.
TweenId moveTo(SceneObject& obj, const TweenSettings& s);
// Each named angle goes the short way round from its start value.
TweenId rotateTo(SceneObject& obj, const TweenSettings& s);
TweenId rotateBy(SceneObject& obj, const TweenSettings& s);

bool running(TweenId id);
void cancel(TweenId id);
void cancelAll(SceneObject& obj);
int countOn(const SceneObject& obj);

// The curve value of an ease at t in [0, 1] (0 -> 0, 1 -> 1).
float ease(Ease e, float t);
}  // namespace Tween

}  // namespace ts
