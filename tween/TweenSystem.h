#pragma once
// The engine side of the tween package: a runtime system that steps every tween
// after the components' update, on scaled time.
#include <cstdint>
#include <vector>

#include "engine/core/Runtime.h"
#include "platform/Tween.h"

namespace ts {

class TweenSystem : public System {
public:
    // Adds the tween system to `rt` (once per runtime; calling it again on the same
    // runtime keeps the running tweens). The system lives for the whole process.
    static TweenSystem& install(Runtime& rt);
    // The system installed on the current runtime, or nullptr.
    static TweenSystem* current();

    enum class Kind { MoveTo, RotateTo, RotateBy };
    TweenId add(SceneObject& obj, Kind kind, const TweenSettings& s);
    bool running(TweenId id) const;
    void cancel(TweenId id);
    void cancelAll(const SceneObject& obj);
    int countOn(const SceneObject& obj) const;
    size_t size() const { return tweens_.size(); }

    void afterUpdate() override;
    void objectDestroyed(SceneObject& obj) override;
    void objectsDestroyed(const std::vector<SceneObject*>& objs) override;

private:
    struct Rec {
        TweenId id = 0;
        SceneObject* obj = nullptr;
        Kind kind = Kind::MoveTo;
        TweenSettings s;
        double elapsed = 0;   // scaled seconds since the tween was added
        bool begun = false;   // start values taken (the delay has passed)
        bool dead = false;
        double leg = 0;       // seconds per leg; 0: nothing to move
        uint8_t axes = 0;     // bit i: axis i has a target
        bool world = true;    // in world space
        Vec3 from{0.0f}, to{0.0f};  // moveTo: positions; rotateTo: Euler start and delta
        Vec3 span{0.0f};            // moveTo: to - from
        Vec3 turn{0.0f};            // rotateBy: rotation vector in degrees
        float applied = 0;          // rotateBy: eased progress already applied
        Quat written{1, 0, 0, 0};   // rotateTo: the rotation last written
        Vec3 writtenEuler{0.0f};
        // rotateTo: the yaw and pitch part of the rotation, made from these two angles.
        Quat yawPitch{1, 0, 0, 0};
        float yawPitchX = 0, yawPitchY = 0;
        bool yawPitchMade = false;
    };
    void begin(Rec& r);
    void apply(Rec& r, float e);
    bool step(Rec& r, double dt);  // false when the tween has ended

    Runtime* rt_ = nullptr;
    std::vector<Rec> tweens_;
    TweenId nextId_ = 1;
};

}  // namespace ts
