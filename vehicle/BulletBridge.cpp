#include "vehicle/BulletBridge.h"

#include "engine/physics/BulletAccess.h"

namespace ts::vehicle::bridge {

btDiscreteDynamicsWorld* world() { return bullet::world(); }
btRigidBody* body(const Rigidbody& rb) { return bullet::body(rb); }

}  // namespace ts::vehicle::bridge
