#pragma once
// The vehicle package's way into the physics world's Bullet objects.
#include <memory>

#include "engine/physics/BulletMath.h"

class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btRigidBody;
struct btVehicleRaycaster;

namespace ts {
class Rigidbody;
}

namespace ts::vehicle::bridge {

using bullet::fromBt;
using bullet::toBt;

// The installed physics world, or nullptr.
btDiscreteDynamicsWorld* world();
// The body's Bullet body while it is in the world, else nullptr.
btRigidBody* body(const Rigidbody& rb);
// Wheel rays that see solid colliders only: never the car itself, triggers or sensors.
std::unique_ptr<btVehicleRaycaster> wheelRaycaster(btDynamicsWorld* world, const btRigidBody* self);

}  // namespace ts::vehicle::bridge
