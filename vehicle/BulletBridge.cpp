/*
 * Forwards each call to the engine's Bullet layer, so that BulletBridge.h itself need not include
 * BulletAccess.h. The wheel raycaster belongs to the caller.
 */
#include "vehicle/BulletBridge.h"

#include "engine/physics/BulletAccess.h"

namespace ts::vehicle::bridge {

btDiscreteDynamicsWorld* world() { return bullet::world(); }
btRigidBody* body(const Rigidbody& rb) { return bullet::body(rb); }
std::unique_ptr<btVehicleRaycaster> wheelRaycaster(btDynamicsWorld* world, const btRigidBody* self) {
    return std::make_unique<bullet::SolidRaycaster>(world, self);
}

}  // namespace ts::vehicle::bridge
