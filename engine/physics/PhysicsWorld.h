#pragma once
// The physics world: Bullet underneath, stepped by the runtime in fixed steps.
// After each step body poses are written back to their objects and contact and
// trigger reports are delivered, per pair of objects:
// - contact begin/end go to the components of a body's object; the argument is the
//   other body's object, or the other collider's own object when it has no body.
//   Begin when the first collider pair touches, end when the last one parts.
// - trigger enter/stay/exit go to the body's object of the solid collider inside (the
//   argument is the trigger's object), and to the trigger's own object (the argument
//   is the solid collider's object). A trigger riding on a body reports only to its
//   own object. Two triggers never meet.
// - per step: ends and exits, then begins and enters, then stays, each in object id
//   order; an object switched off by an earlier report hears nothing more that step.
// - leaving the world (inactive, destroyed) reports nothing; coming back starts afresh.
// Broadphase layers: a body's compound uses its own object's layer, a static or
// trigger collider its object's layer.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/Runtime.h"
#include "platform/Physics.h"

class btDiscreteDynamicsWorld;

namespace ts {

class PhysicsWorld : public System {
public:
    // Registers itself on the runtime and takes in every body and collider already
    // active there. One world at a time.
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static std::unique_ptr<PhysicsWorld> install(Runtime& rt);
    // The world of the running runtime, or nullptr.
    static PhysicsWorld* current();

    // A pair begins to touch at a distance of at most kTouch and stops touching only
    // once its closest distance exceeds kRelease, so a scrape does not flicker.
    static constexpr float kTouch = 0.001f;
    static constexpr float kRelease = 0.025f;

    void fixedStep(double dt) override;
    void objectsLeaving(const std::vector<SceneObject*>& objs) override;
    void objectDestroyed(SceneObject& obj) override;
    void objectsDestroyed(const std::vector<SceneObject*>& objs) override;

    // Brings Bullet up to date with the scene: placements, shapes, flags and transforms
    // written by code. Runs before every step and every ray cast; costs what changed.
    void sync();

    btDiscreteDynamicsWorld* bulletWorld();

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    // Layer pairs that do not collide (all collide by default).
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    std::optional<Physics::RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask);
    std::optional<Physics::RayHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                              uint32_t layerMask);

    // Changes whenever a Bullet object joins or leaves the world or a static one moves.
    uint64_t staticRevision() const;
    // The static solid boxes (what sphereCast may hit) whose bounds meet [lo, hi], as they
    // are in Bullet now; false when another static solid shape is among them.
    bool staticBoxesIn(Vec3 lo, Vec3 hi, std::vector<Physics::StaticSweeper::Box>& out);

    // Figures.
    uint64_t steps() const;
    size_t bodyCount() const;
    size_t colliderCount() const;
    size_t touchingPairs() const;  // collider pairs touching or overlapping
    // When set, hears the wall seconds of each Bullet step (stepSimulation), for figures.
    std::function<void(double seconds)> stepTimer;

    // Called by the components.
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);  // its shape, centre or trigger flag
    // Takes out of Bullet the objects still waiting to leave it (see State::leaving);
    // called before a collider or body that may be among them is freed.
    void settleRemovals();

    struct State;

private:
    Runtime& rt_;
    std::unique_ptr<State> s_;
};

}  // namespace ts
