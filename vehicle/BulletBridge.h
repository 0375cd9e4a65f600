#pragma once
// The vehicle package's way into the physics world's Bullet objects.
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace ts {
class Rigidbody;
}

namespace ts::vehicle::bridge {

// The installed physics world, or nullptr.
btDiscreteDynamicsWorld* world();
// The body's Bullet body while it is in the world, else nullptr.
btRigidBody* body(const Rigidbody& rb);

}  // namespace ts::vehicle::bridge
