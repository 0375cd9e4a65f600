// The physics components: they keep their settings and hand themselves to the world
// while they are active in the hierarchy.
#include "engine/physics/BulletMath.h"
#include "engine/physics/Internal.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/Log.h"

namespace ts {

using bullet::fromBt;
using bullet::toBt;

namespace {
// Handed out once per collider at its first enable and kept through later ones, so contact pairs
// can be sorted and matched by it.
uint32_t g_nextSerial = 1;

// False while a body exists but is out of Bullet, for instance switched off or waiting for its
// rebuild; the component's own fields then answer instead.
bool inBulletBody(const Rigidbody::Impl* i) { return i && i->inBullet && i->body; }
}  // namespace

// ---- Rigidbody ----

Rigidbody::Rigidbody() = default;

namespace {
// Before a body's or collider's Bullet objects can go, Bullet lets go of them.
void settle(bool placedOnce) {
    // A removal may only have been queued, and the queue holds raw pointers, so it is emptied
    // while Impl still owns the objects. A component that was never enabled has no Impl and
    // nothing queued.
    if (auto* w = PhysicsWorld::current(); w && placedOnce) w->settleRemovals();
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (inWorld_) impl_->world->removeBody(*this);
    settle(impl_ != nullptr);
}

void Rigidbody::setMass(float m) {
    // Written as a negation so that NaN is caught too: -2, 0 and NaN all become 0.001. Bullet
    // treats a mass of 0 as immovable. The next sync sees the difference from appliedMass and
    // rebuilds the body.
    if (!(m > 0)) m = 1e-3f;
    mass_ = m;
}

void Rigidbody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    // Bullet's flags change at the next sync: turning on freezes the body in place, turning off
    // rebuilds it with velocity_ and angular_. Both are zeroed below, so it restarts at rest
    // unless a velocity is set meanwhile.
    kinematic_ = on;
    if (on) {
        // Frozen where it is.
        velocity_ = angular_ = Vec3(0.0f);
        if (inBulletBody(impl_.get())) {
            impl_->body->setLinearVelocity(btVector3(0, 0, 0));
            impl_->body->setAngularVelocity(btVector3(0, 0, 0));
        }
    }
}

Vec3 Rigidbody::velocity() const {
    if (inBulletBody(impl_.get())) return fromBt(impl_->body->getLinearVelocity());
    return velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    // While Bullet holds the body as kinematic the value is just kept, and applied when the body
    // becomes dynamic again.
    if (inBulletBody(impl_.get()) && !impl_->appliedKinematic) {
        impl_->body->setLinearVelocity(toBt(v));
        impl_->body->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (inBulletBody(impl_.get())) return fromBt(impl_->body->getAngularVelocity());
    return angular_;
}

void Rigidbody::setAngularVelocity(Vec3 v) {
    angular_ = v;
    if (inBulletBody(impl_.get()) && !impl_->appliedKinematic) {
        impl_->body->setAngularVelocity(toBt(v));
        impl_->body->activate(true);
    }
}

void Rigidbody::addForce(Vec3 force) {
    if (inBulletBody(impl_.get()) && !impl_->appliedKinematic) {
        impl_->body->applyCentralForce(toBt(force));
        impl_->body->activate(true);
    } else if (impl_ && impl_->world && !kinematic_) {
        impl_->pendingForce += force;  // not placed yet: applied when it is
    }
}

void Rigidbody::onEnable() {
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
        impl_->owner = this;
    }
    if (auto* w = PhysicsWorld::current()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (inWorld_) impl_->world->removeBody(*this);
}

void Rigidbody::onDestroy() {
    if (inWorld_) impl_->world->removeBody(*this);
    settle(impl_ != nullptr);
}

// ---- Collider ----

Collider::Collider() = default;

Collider::~Collider() {
    if (inWorld_) impl_->world->removeCollider(*this);
    settle(impl_ != nullptr);
}

void Collider::setTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
    center_ = c;
    shapeChanged();
}

// Before the first enable there is no Impl and nothing to mark, since a new one starts dirty.
// Outside a world the flag simply waits.
void Collider::shapeChanged() {
    if (!impl_) return;
    impl_->dirty = true;
    if (impl_->world) impl_->world->colliderChanged(*this);
}

// The nearest enabled body wins, starting at the collider's own object; a disabled one is passed
// over and the search goes on upward.
Rigidbody* Collider::attachedBody() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        for (auto& c : o->components())
            if (auto* rb = componentCast<Rigidbody>(c.get()); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (!impl_) {
        impl_ = std::make_unique<Impl>();
        impl_->owner = this;
        impl_->serial = g_nextSerial++;
        impl_->isMesh = componentCast<MeshCollider>(static_cast<Component*>(this)) != nullptr;
    }
    impl_->dirty = true;
    if (auto* w = PhysicsWorld::current()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (inWorld_) impl_->world->removeCollider(*this);
}

void Collider::onDestroy() {
    if (inWorld_) impl_->world->removeCollider(*this);
    settle(impl_ != nullptr);
}

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    sizeSet = true;
    shapeChanged();
}

void BoxCollider::wake() {
    // Only an explicit size blocks the fit to the mesh; a centre set alone is overwritten below.
    if (sizeSet) return;
    auto* mr = object().get<MeshRenderer>();
    if (!mr || !mr->mesh) return;
    const Mesh& m = *mr->mesh;
    Vec3 lo = m.boundsMin, hi = m.boundsMax;
    // Equal corners are taken as bounds not yet computed, so they are measured from the vertices.
    // Corners (-1,0,-1) and (3,2,1) give size (4,2,2) and centre (1,1,0).
    if (lo == hi && !m.positions.empty()) {
        lo = hi = m.positions.front();
        for (auto& p : m.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    }
    size_ = hi - lo;
    center_ = (hi + lo) * 0.5f;
    shapeChanged();
}

// ---- queries ----

namespace Physics {

std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask) {
    auto* w = PhysicsWorld::current();
    if (!w) return std::nullopt;
    return w->raycast(origin, direction, maxDistance, layerMask);
}

std::optional<RayHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, uint32_t layerMask) {
    auto* w = PhysicsWorld::current();
    if (!w) return std::nullopt;
    return w->sphereCast(origin, radius, direction, maxDistance, layerMask);
}

Vec3 gravity() {
    auto* w = PhysicsWorld::current();
    // Without a world this is the same value a new world starts with.
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

}  // namespace Physics

}  // namespace ts
