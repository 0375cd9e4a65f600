#include "engine/physics/BulletAccess.h"

#include "engine/physics/Internal.h"

namespace ts::bullet {

btDiscreteDynamicsWorld* world() {
    auto* w = PhysicsWorld::current();
    return w ? w->bulletWorld() : nullptr;
}

btRigidBody* body(const Rigidbody& rb) {
    auto* impl = rb.impl();
    if (!impl || !impl->world) return nullptr;
    if (!impl->inBullet || impl->compoundDirty) impl->world->sync();  // not placed yet
    return impl->inBullet ? impl->body.get() : nullptr;
}

Rigidbody* rigidbodyOf(const btCollisionObject* co) {
    if (!co || co->getUserIndex() != kBodyObject) return nullptr;
    return static_cast<const Rigidbody::Impl*>(co->getUserPointer())->owner;
}

Collider* colliderOf(const btCollisionObject* co) {
    if (!co || co->getUserIndex() != kColliderObject) return nullptr;
    return static_cast<const Collider::Impl*>(co->getUserPointer())->owner;
}

bool isTrigger(const btCollisionObject* co) { return co && !co->hasContactResponse(); }

void* SolidRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        const btRigidBody* self;
        Callback(const btVector3& a, const btVector3& b, const btRigidBody* s) : ClosestRayResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (co == self || !co->hasContactResponse()) return false;
            return ClosestRayResultCallback::needsCollision(proxy);
        }
    } cb(from, to, self_);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    if (auto* body = btRigidBody::upcast(cb.m_collisionObject)) return const_cast<btRigidBody*>(body);
    return &btTypedConstraint::getFixedBody();
}

}  // namespace ts::bullet
