#pragma once
// Bookkeeping shared by the physics components, the world and its contact reports:
// what each component keeps of its Bullet objects, and the way back from a Bullet
// object to the component it stands for.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/Physics.h"

namespace ts {

class PhysicsWorld;

// What a Bullet object stands for (its user index).
enum : int { kBodyObject = 1, kColliderObject = 2 };

struct Rigidbody::Impl {
    TS_POOLED_ALLOCATION
    Rigidbody* owner = nullptr;
    PhysicsWorld* world = nullptr;  // set while registered
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> solids;  // compound children, in child order
    std::vector<Collider*> attached;  // every collider placed on it (solids and triggers riding on it)
    bool inBullet = false;
    bool compoundDirty = true;      // children or their shapes changed
    bool restoreVelocity = false;   // put the kept velocity back at the next rebuild
    bool freeze = false;            // made kinematic, nothing else changed: switched in place
    Vec3 pendingForce{0.0f};        // forces added while the body waited to be placed
    bool appliedKinematic = false;
    float appliedMass = -1;
    float appliedLinDamp = -1, appliedAngDamp = -1;
    Vec3 appliedCom{0.0f};
    int appliedLayer = 0;
    uint64_t seenRevision = 0;
};

// Frees a collider's shape. Boxes of one size and margin share one shape, freed with
// the last of them (ColliderShape.cpp).
struct ShapeRelease {
    void operator()(btCollisionShape* shape) const noexcept;
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeRelease>;

struct Collider::Impl {
    TS_POOLED_ALLOCATION
    Collider* owner = nullptr;
    PhysicsWorld* world = nullptr;  // set while registered
    // Its Bullet objects, beside the world: what freeing the record reads lies together.
    ShapePtr shape;
    std::unique_ptr<btTriangleMesh> triangles;
    // Its object of its own when not in a compound: a plain collision object while static
    // (less than half a body's size), a body once it moves or rides on a body.
    std::unique_ptr<btCollisionObject> own;
    uint32_t serial = 0;            // unique, for stable pair keys
    uint64_t order = 0;             // when it joined the world: Bullet sees colliders in this order
    int slot = -1, pendingSlot = -1, meshSlot = -1;  // places in the world's lists
    bool recheckBody = false;       // a body came above it: look for its body again
    uint64_t bodyLookedUp = 0;      // the hierarchy revision its body was last looked for at
    bool isMesh = false;
    Rigidbody* body = nullptr;         // the body it is placed on (compound child or body trigger)
    int childIndex = -1;
    bool placed = false;
    bool inBullet = false;
    bool dirty = true;                 // shape, centre or trigger flag changed
    bool appliedTrigger = false;
    bool ownKinematic = false;
    int appliedLayer = 0;
    Vec3 shapeScale{1.0f};
    const void* appliedMesh = nullptr;
    bool appliedConvex = false;
    uint64_t seenRevision = 0;
    uint64_t lastMoveStep = 0;
    // A mover's object keeps its basis revision while it only moves: its shape's scale was
    // checked at that revision, and its Bullet rotation made from it.
    uint64_t scaleSeenBasis = 0;
    uint64_t frameSeenBasis = 0;
    btMatrix3x3 frameBasis;
};

// The collider behind a contact point or ray hit on a Bullet object (index: the
// compound child), or nullptr.
inline Collider* colliderAt(const btCollisionObject* co, int index) {
    if (co->getUserIndex() == kBodyObject) {
        auto* bi = static_cast<const Rigidbody::Impl*>(co->getUserPointer());
        if (bi->solids.size() == 1) return bi->solids[0];
        if (index >= 0 && size_t(index) < bi->solids.size()) return bi->solids[size_t(index)];
        return nullptr;
    }
    if (co->getUserIndex() == kColliderObject) return static_cast<const Collider::Impl*>(co->getUserPointer())->owner;
    return nullptr;
}

// The Bullet object a collider is part of while it is in the world, or nullptr.
inline btCollisionObject* bulletObjectOf(Collider* c) {
    auto& ci = *c->impl();
    if (ci.own && ci.inBullet) return ci.own.get();
    if (ci.body && ci.childIndex >= 0 && ci.body->impl()->inBullet) return ci.body->impl()->body.get();
    return nullptr;
}

// Builds the collider's shape at the given world scale (ColliderShape.cpp). False
// when it has none (no mesh yet).
bool buildShape(Collider& c, Collider::Impl& ci, Vec3 scale, bool forceConvex);

}  // namespace ts
