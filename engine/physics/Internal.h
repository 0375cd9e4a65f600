#pragma once
// Bookkeeping shared by the physics components and the world.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/Physics.h"

namespace ts {

class PhysicsWorld;

// What a Bullet object stands for (its user index).
enum : int { kBodyObject = 1, kColliderObject = 2 };

struct Rigidbody::Impl {
    Rigidbody* owner = nullptr;
    PhysicsWorld* world = nullptr;  // set while registered
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> solids;  // compound children, in child order
    bool inBullet = false;
    bool compoundDirty = true;      // children or their shapes changed
    bool restoreVelocity = false;   // put the kept velocity back at the next rebuild
    Vec3 pendingForce{0.0f};        // forces added while the body waited to be placed
    bool appliedKinematic = false;
    float appliedMass = -1;
    float appliedLinDamp = -1, appliedAngDamp = -1;
    Vec3 appliedCom{0.0f};
    int appliedLayer = 0;
    uint64_t seenRevision = 0;
};

struct Collider::Impl {
    Collider* owner = nullptr;
    PhysicsWorld* world = nullptr;  // set while registered
    uint32_t serial = 0;            // unique, for stable pair keys
    bool isMesh = false;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
    std::unique_ptr<btRigidBody> own;  // static or trigger object (not in a compound)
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
};

}  // namespace ts
