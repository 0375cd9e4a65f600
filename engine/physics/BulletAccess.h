#pragma once
// Engine-side access to the Bullet objects behind the physics components, for
// packages that build on Bullet directly (the raycast vehicle).
//
// A Rigidbody's Bullet body sits at its object's pose moved by centerOfMassOffset
// (in the object's frame); its shape is a compound of the body's solid colliders.
// Triggers are separate objects without contact response.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include "engine/physics/BulletMath.h"
#include "platform/Math.h"

namespace ts {
class Collider;
class Rigidbody;
}  // namespace ts

namespace ts::bullet {

// The current physics world's Bullet world, or nullptr.
btDiscreteDynamicsWorld* world();
// The body's Bullet body while it is in the world (a body not placed yet is placed by a
// sync first), else nullptr.
btRigidBody* body(const Rigidbody& rb);
// The component behind a Bullet object, or nullptr (body: its Rigidbody; static or
// trigger collider: its Collider).
Rigidbody* rigidbodyOf(const btCollisionObject* co);
Collider* colliderOf(const btCollisionObject* co);
bool isTrigger(const btCollisionObject* co);

// Where the segment from→to enters a box (half extents `half`, placed at `box`): the
// fraction of the segment and the face's world normal. False when it misses or starts
// inside.
bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal);

// Wheel rays that hit only solid colliders (no triggers) and never the given body
// itself. A hit on something without a body of its own reports Bullet's fixed body,
// which the wheels' friction needs. Boxes are met by an exact test, other shapes by
// Bullet's own.
class SolidRaycaster : public btVehicleRaycaster {
public:
    SolidRaycaster(btDynamicsWorld* world, const btRigidBody* self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
private:
    btDynamicsWorld* world_;
    const btRigidBody* self_;
};

}  // namespace ts::bullet
