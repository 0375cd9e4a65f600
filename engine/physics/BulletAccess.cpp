/*
 * Finds the Bullet object behind a physics component and the component behind a Bullet object, and
 * casts the vehicle's wheel rays. castRay() sends a segment through the broadphase; Candidates
 * tests each object it may touch, while SolidHits filters them and keeps the closest hit. Boxes go
 * through rayBox(), whose fraction runs along the same segment as Bullet's, so both kinds of hit
 * compare directly.
 */
#include "engine/physics/BulletAccess.h"

#include "engine/physics/Internal.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace ts::bullet {

btDiscreteDynamicsWorld* world() {
    auto* w = PhysicsWorld::current();
    return w ? w->bulletWorld() : nullptr;
}

btRigidBody* body(const Rigidbody& rb) {
    auto* impl = rb.impl();
    if (!impl || !impl->world) return nullptr;
    // sync() can change inBullet, so it is read again below.
    if (!impl->inBullet || impl->compoundDirty) impl->world->sync();  // not placed yet
    return impl->inBullet ? impl->body.get() : nullptr;
}

Rigidbody* rigidbodyOf(const btCollisionObject* co) {
    // The user index tells what the user pointer points to, so it has to be checked before the
    // cast.
    if (!co || co->getUserIndex() != kBodyObject) return nullptr;
    return static_cast<const Rigidbody::Impl*>(co->getUserPointer())->owner;
}

Collider* colliderOf(const btCollisionObject* co) {
    if (!co || co->getUserIndex() != kColliderObject) return nullptr;
    return static_cast<const Collider::Impl*>(co->getUserPointer())->owner;
}

bool isTrigger(const btCollisionObject* co) { return co && !co->hasContactResponse(); }

namespace {

// Closest hit on solid objects other than the car itself.
struct SolidHits : btCollisionWorld::ClosestRayResultCallback {
    const btRigidBody* self;
    SolidHits(const btVector3& a, const btVector3& b, const btRigidBody* s) : ClosestRayResultCallback(a, b), self(s) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == self || !co->hasContactResponse()) return false;
        // Bullet's own test of collision groups and masks still applies.
        return ClosestRayResultCallback::needsCollision(proxy);
    }
};

// The broadphase's candidates along the ray, in Bullet's own order: boxes are met by an
// exact ray-box test, every other shape by Bullet's ray test of that object.
struct Candidates : btBroadphaseRayCallback {
    SolidHits& hits;
    btTransform fromT, toT;
    Candidates(const btVector3& from, const btVector3& to, SolidHits& h) : hits(h) {
        fromT.setIdentity();
        fromT.setOrigin(from);
        toT.setIdentity();
        toT.setOrigin(to);
        // As Bullet prepares its own ray queries.
        btVector3 dir = (to - from).normalized();
        // An axis without movement gets a huge inverse instead of a division by zero.
        for (int i = 0; i < 3; ++i) m_rayDirectionInverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
        m_signs[0] = m_rayDirectionInverse[0] < 0.0;
        m_signs[1] = m_rayDirectionInverse[1] < 0.0;
        m_signs[2] = m_rayDirectionInverse[2] < 0.0;
        // The segment's length, as dir is a unit vector.
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be closer than the segment's start, so the remaining candidates need no
        // test.
        if (hits.m_closestHitFraction == btScalar(0.f)) return false;
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!hits.needsCollision(co->getBroadphaseHandle())) return true;
        const btCollisionShape* shape = co->getCollisionShape();
        if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::rayTestSingle(fromT, toT, co, shape, co->getWorldTransform(), hits);
            return true;
        }
        btScalar fraction;
        btVector3 normal;
        if (rayBox(co->getWorldTransform(), static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(),
                   fromT.getOrigin(), toT.getOrigin(), fraction, normal) &&
            fraction < hits.m_closestHitFraction) {
            // addSingleResult() lowers the closest fraction that later candidates are compared
            // with; `true` says the normal is already in world space.
            btCollisionWorld::LocalRayResult r(co, nullptr, normal, fraction);
            hits.addSingleResult(r, true);
        }
        return true;
    }
};

}  // namespace

bool rayBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
            btScalar& fraction, btVector3& normal) {
    const btTransform inv = box.inverse();
    // In the box's frame its faces lie across the axes. d is the whole segment, not a unit vector,
    // so the fractions run from 0 to 1.
    const btVector3 a = inv(from), d = inv(to) - a;
    btScalar enter = 0, leave = 1, side = 0;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < btScalar(1e-12)) {
            if (a[i] < -half[i] || a[i] > half[i]) return false;  // beside the slab, along it
            continue;
        }
        // Where the segment crosses the two faces of this axis. With half 1, from y = 3 to y = -1,
        // that is 1 and 0.5; swapped, it enters at 0.5 through the +y face.
        btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        btScalar s = -1;  // comes in through the face at -half
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The latest entry decides the face. A start exactly on a face gives 0, which is not over
        // `enter`, so it sets no axis.
        if (t0 > enter) {
            enter = t0;
            axis = i;
            side = s;
        }
        leave = std::min(leave, t1);
        // It leaves one slab before entering another, so it misses the box.
        if (enter > leave) return false;
    }
    if (axis < 0) return false;  // starts inside (or on) the box: no hit, as in Bullet
    btVector3 n(0, 0, 0);
    n[axis] = side;
    // The basis only rotates, so the normal keeps its unit length.
    normal = box.getBasis() * n;
    fraction = enter;
    return true;
}

void* SolidRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidHits cb(from, to, self_);
    Candidates candidates(from, to, cb);
    // Zero extents make this a thin ray, not a swept box.
    world_->getBroadphase()->rayTest(from, to, candidates, btVector3(0, 0, 0), btVector3(0, 0, 0));
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    // Null already means no hit, so an object that is not a rigid body needs another answer.
    if (auto* body = btRigidBody::upcast(cb.m_collisionObject)) return const_cast<btRigidBody*>(body);
    return &btTypedConstraint::getFixedBody();
}

}  // namespace ts::bullet
