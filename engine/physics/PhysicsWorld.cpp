#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/physics/BulletMath.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/Contacts.h"
#include "engine/physics/Internal.h"
#include "platform/Log.h"

namespace ts {

using bullet::fromBt;
using bullet::toBt;

namespace {

PhysicsWorld* g_world = nullptr;
uint64_t g_revisions = 0;  // static revisions, unique across worlds

// Broadphase groups: bodies, static colliders, triggers that ride on a body.
constexpr int kGroupBody = 1;  // Bullet's default group, so plain ray casts see bodies
constexpr int kGroupStatic = 2;
constexpr int kGroupBodyTrigger = 4;
constexpr int kMaskBody = -1;
constexpr int kMaskStatic = kGroupBody | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger = kGroupBody | kGroupStatic;

Vec3 lossyScale(const Mat4& m) {
    return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

bool sameScale(Vec3 a, Vec3 b) {
    Vec3 d = glm::abs(a - b);
    return d.x < 1e-5f && d.y < 1e-5f && d.z < 1e-5f;
}

// The Bullet frame of a body: its object's pose moved by the centre of mass offset.
btTransform bodyFrame(const Rigidbody& rb) {
    const SceneObject& o = rb.object();
    return toBt(o.rotation(), o.position()) * btTransform(btQuaternion::getIdentity(), toBt(rb.centerOfMassOffset));
}

// Where a collider's (scaled) centre is in the world.
inline btVector3 colliderOrigin(const Collider& c) {
    return toBt(transformPoint(c.object().localToWorld(), c.center()));
}

// The world frame of a collider: its object's rotation at its centre.
btTransform colliderFrame(const Collider& c) { return btTransform(toBt(c.object().rotation()), colliderOrigin(c)); }

struct SideInfo {
    const void* body = nullptr;
    bool trigger = false;
    int layer = 0;
    bool ours = false;
};

SideInfo sideOf(const btCollisionObject* co) {
    SideInfo s;
    if (co->getUserIndex() == kBodyObject) {
        auto* bi = static_cast<const Rigidbody::Impl*>(co->getUserPointer());
        s.body = bi;
        s.layer = bi->appliedLayer;
        s.ours = true;
    } else if (co->getUserIndex() == kColliderObject) {
        auto* ci = static_cast<const Collider::Impl*>(co->getUserPointer());
        s.body = ci->body ? ci->body->impl() : nullptr;
        s.trigger = ci->appliedTrigger;
        s.layer = ci->appliedLayer;
        s.ours = true;
    }
    return s;
}

}  // namespace

// Colliders in the order they joined the world, removable at once: a removal leaves a
// hole (each collider keeps its place in the list) that compact() closes.
class ColliderList {
public:
    explicit ColliderList(int Collider::Impl::*slot) : slot_(slot) {}
    void add(Collider* c) {
        c->impl()->*slot_ = int(items_.size());
        items_.push_back(c);
    }
    bool contains(const Collider* c) const { return c->impl()->*slot_ >= 0; }
    void remove(Collider* c) {
        int& at = c->impl()->*slot_;
        if (at < 0) return;
        items_[size_t(at)] = nullptr;
        at = -1;
        ++holes_;
    }
    void compact() {
        if (!holes_) return;
        size_t w = 0;
        for (Collider* c : items_)
            if (c) {
                c->impl()->*slot_ = int(w);
                items_[w++] = c;
            }
        items_.resize(w);
        holes_ = 0;
    }
    size_t size() const { return items_.size() - holes_; }
    const std::vector<Collider*>& items() const { return items_; }  // may hold holes (nullptr)
    // Takes every collider out, in list order; the list is empty afterwards.
    void takeAll(std::vector<Collider*>& out) {
        out.clear();
        for (Collider* c : items_)
            if (c) {
                c->impl()->*slot_ = -1;
                out.push_back(c);
            }
        items_.clear();
        holes_ = 0;
    }

private:
    int Collider::Impl::*slot_;
    std::vector<Collider*> items_;
    size_t holes_ = 0;
};

bool joinedEarlier(const Collider* a, const Collider* b) { return a->impl()->order < b->impl()->order; }

// Before a step Bullet walks every object it holds for the kinematic ones and gives each
// the velocity of its move; a course is hundreds of static objects and a dozen movers.
// This world keeps the list of its kinematic objects, made again after any object joins
// or leaves and after a change of flags (noteFlags), and makes the same calls on them.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void noteFlags() { stale_ = true; }
    void bumpRevision() { revision = ++g_revisions; }
    uint64_t revision = ++g_revisions;

    void addCollisionObject(btCollisionObject* o, int group, int mask) override {
        changed();
        btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
    }
    void removeCollisionObject(btCollisionObject* o) override {
        changed();
        btDiscreteDynamicsWorld::removeCollisionObject(o);
    }
    void addRigidBody(btRigidBody* b) override {
        changed();
        btDiscreteDynamicsWorld::addRigidBody(b);
    }
    void addRigidBody(btRigidBody* b, int group, int mask) override {
        changed();
        btDiscreteDynamicsWorld::addRigidBody(b, group, mask);
    }
    void removeRigidBody(btRigidBody* b) override {
        changed();
        btDiscreteDynamicsWorld::removeRigidBody(b);
    }

protected:
    void saveKinematicState(btScalar dt) override {
        if (stale_) {
            kinematic_.clear();
            for (int i = 0; i < m_collisionObjects.size(); ++i)
                if (btRigidBody* b = btRigidBody::upcast(m_collisionObjects[i]); b && b->isKinematicObject())
                    kinematic_.push_back(b);
            stale_ = false;
        }
        for (btRigidBody* b : kinematic_)
            if (b->getActivationState() != ISLAND_SLEEPING && b->isKinematicObject()) b->saveKinematicState(dt);
    }

private:
    void changed() {
        stale_ = true;
        revision = ++g_revisions;
    }
    std::vector<btRigidBody*> kinematic_;  // in Bullet's order of objects
    bool stale_ = true;
};

struct PhysicsWorld::State {
    struct Filter : btOverlapFilterCallback {
        const State* s = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            SideInfo a = sideOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
            SideInfo b = sideOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
            if (!a.ours || !b.ours) return true;
            if (a.body && a.body == b.body) return false;  // parts of one body
            if (a.trigger && b.trigger) return false;      // two triggers never meet
            return s->collide(a.layer, b.layer);
        }
    };

    // Bullet's default pools hold 4,096 contact manifolds and collision algorithms (about
    // 5 MB, every page touched as the world is made); a course keeps a few dozen alive.
    // Past a pool's end Bullet allocates from the heap, with the same results.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }

    PhysicsWorld* owner = nullptr;
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StepWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape empty;
    Filter filter;

    std::vector<Rigidbody*> bodies;
    ColliderList colliders{&Collider::Impl::slot};
    // Colliders to look at in the next sync: new, changed, moved or below a new body.
    ColliderList pending{&Collider::Impl::pendingSlot};
    // Mesh colliders: their mesh is a plain field, so each sync compares it.
    ColliderList meshColliders{&Collider::Impl::meshSlot};
    std::vector<Collider*> work;          // this sync's pending colliders, in join order
    std::vector<SceneObject*> changed;    // watched objects that moved since the last sync
    uint64_t joined = 0;
    int kinematicOwns = 0;                // static colliders turned kinematic by moving
    uint64_t step = 0;
    uint32_t noCollide[32] = {};  // bit b of entry a: layers a and b do not collide
    Contacts contacts;
    // Bullet objects switched off (their object or component inactive), in the order they
    // went. They leave Bullet's pairs and queries at once (no broadphase group or mask) and
    // Bullet itself at the next change to its objects: an add, a removal that cannot wait,
    // a moved static object, a step, or one of them going for good. Bullet so sees the same
    // removals in the same order as when each was made at once, and hiding a course (the
    // won panel, a pause) costs a flag per collider instead of its broadphase removal.
    std::vector<btCollisionObject*> leaving;
    size_t leavingMoving = 0;  // of them, the ones a step would move (not static)
    // Bodies and colliders registered so far, and the count when objectsLeaving last took
    // out the ones on the objects that go (the list it was given).
    uint64_t registrations = 0;
    uint64_t registrationsAtLeaving = 0;
    const std::vector<SceneObject*>* leftObjects = nullptr;
    bool deferLeaving = false;  // removals now may wait (switched off, not destroyed)

    // Takes a Bullet object out of the world, now or with the ones waiting.
    void takeOut(btCollisionObject* rb) {
        if (!deferLeaving) {
            settle();
            world.removeCollisionObject(rb);
            return;
        }
        if (btBroadphaseProxy* p = rb->getBroadphaseHandle()) {
            // Its pairs go now, as Bullet's removal would drop them (the same calls in the
            // same order); its broadphase entry stays, matching nothing.
            // Most of a course touches nothing: one look through the pairs spares Bullet's
            // two passes over them that would find none.
            btOverlappingPairCache* pairs = world.getBroadphase()->getOverlappingPairCache();
            const btBroadphasePairArray& all = pairs->getOverlappingPairArray();
            bool paired = false;
            for (int i = 0; i < all.size() && !paired; ++i) paired = all[i].m_pProxy0 == p || all[i].m_pProxy1 == p;
            if (paired) {
                pairs->cleanProxyFromPairs(p, world.getDispatcher());
                pairs->removeOverlappingPairsContainingProxy(p, world.getDispatcher());
            }
            p->m_collisionFilterGroup = 0;
            p->m_collisionFilterMask = 0;
        }
        world.bumpRevision();
        if (!rb->isStaticObject()) ++leavingMoving;
        leaving.push_back(rb);
    }
    // Removes the waiting ones from Bullet, in the order they went.
    void settle() {
        if (leaving.empty()) return;
        std::vector<btCollisionObject*> out;
        out.swap(leaving);
        leavingMoving = 0;
        for (btCollisionObject* o : out) world.removeCollisionObject(o);
    }

    bool collide(int a, int b) const {
        if (a < 0 || a > 31 || b < 0 || b > 31) return true;
        return !(noCollide[a] & (1u << b));
    }

    void touch(Collider* c) {
        if (!pending.contains(c)) pending.add(c);
    }
    // The registered colliders on an object.
    template <class F>
    void forCollidersOn(SceneObject& o, F&& f) {
        for (auto& comp : o.components())
            if (comp->hooks() & Component::kColliderKind)
                if (auto* c = static_cast<Collider*>(comp.get()); c->impl() && c->impl()->world == owner) f(c);
    }

    // Takes a registered collider out of the world (its object's watch stays); destroyed,
    // its Bullet objects go too.
    void leave(Collider& c, bool destroyed);

    // The phases of sync, in order; see there.
    bool followMove(Collider& c, uint64_t hierarchy);
    void gatherWork();
    void checkBodySettings();
    void placeColliders();
    void rebuildCompounds();
    void freezeInPlace(Rigidbody& rb);
    void followCodeMoves();
    // After a step: body poses back to their objects.
    void writeBackPoses();
};

// ---- life ----

// Bullet's objects come from the engine's pool from the first world on.
PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), s_((bullet::useEnginePool(), std::make_unique<State>())) {
    if (g_world) throw std::logic_error("a physics world exists already");
    g_world = this;
    auto& s = *s_;
    s.owner = this;
    s.filter.s = s_.get();
    s.world.getPairCache()->setOverlapFilterCallback(&s.filter);
    s.world.setGravity(btVector3(0, -9.81f, 0));
    s.world.setForceUpdateAllAabbs(false);
    // One breaking distance for every pair, a little beyond the release distance.
    s.dispatcher.setDispatcherFlags(s.dispatcher.getDispatcherFlags() &
                                    ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    gContactBreakingThreshold = kRelease + 0.005f;
    // Deep penetrations are pushed apart without adding velocity (no bounce off walls).
    s.world.getSolverInfo().m_splitImpulse = true;
    s.world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0f;
    rt.addSystem(this);
    // Take in what is already live.
    for (SceneObject* o : rt.objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (auto& c : o->components()) {
            if (!c->woken() || !c->enabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) rb->onEnable();
            else if (auto* col = dynamic_cast<Collider*>(c.get())) col->onEnable();
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    s_->settle();
    const auto& all = s_->colliders.items();
    for (size_t i = all.size(); i-- > 0;)
        if (all[i]) removeCollider(*all[i]);
    while (!s_->bodies.empty()) removeBody(*s_->bodies.back());
    s_->settle();  // what those removals left waiting: Bullet lets go of all before it goes
    if (Runtime::exists() && &Runtime::current() == &rt_) rt_.removeSystem(this);
    g_world = nullptr;
}

std::unique_ptr<PhysicsWorld> PhysicsWorld::install(Runtime& rt) { return std::make_unique<PhysicsWorld>(rt); }

PhysicsWorld* PhysicsWorld::current() { return g_world; }

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return &s_->world; }

Vec3 PhysicsWorld::gravity() const { return fromBt(s_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
    s_->world.setGravity(toBt(g));
    for (Rigidbody* rb : s_->bodies)
        if (rb->impl()->inBullet && !rb->impl()->appliedKinematic) rb->impl()->body->setGravity(toBt(g));
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    if (collide) {
        s_->noCollide[a] &= ~(1u << b);
        s_->noCollide[b] &= ~(1u << a);
    } else {
        s_->noCollide[a] |= 1u << b;
        s_->noCollide[b] |= 1u << a;
    }
    // Pairs are filtered when they are made: take everything out and in again.
    for (Collider* c : s_->colliders.items())
        if (c) {
            c->impl()->dirty = true;
            s_->touch(c);
        }
    for (Rigidbody* rb : s_->bodies) rb->impl()->compoundDirty = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const { return s_->collide(a, b); }

uint64_t PhysicsWorld::steps() const { return s_->step; }
size_t PhysicsWorld::bodyCount() const { return s_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return s_->colliders.size(); }
size_t PhysicsWorld::touchingPairs() const { return s_->contacts.touchingPairs(); }

// ---- registration ----

namespace {

void detachFromBody(Collider::Impl& ci) {
    if (!ci.body) return;
    auto& list = ci.body->impl()->attached;
    list.erase(std::remove(list.begin(), list.end(), ci.owner), list.end());
    ci.body = nullptr;
}

void removeBodyFromBullet(PhysicsWorld::State& s, Rigidbody::Impl& bi) {
    if (bi.inBullet) s.takeOut(bi.body.get());
    bi.inBullet = false;
    if (bi.compound)
        while (bi.compound->getNumChildShapes() > 0) bi.compound->removeChildShapeByIndex(bi.compound->getNumChildShapes() - 1);
    for (Collider* c : bi.solids) c->impl()->childIndex = -1;
    bi.solids.clear();
    bi.compoundDirty = true;
}

// Takes a collider out of its place in Bullet (its own object, or its body's compound).
void unplace(PhysicsWorld::State& s, Collider::Impl& ci) {
    if (ci.own && ci.inBullet) {
        s.takeOut(ci.own.get());
    } else if (ci.body) {
        if (ci.childIndex >= 0) removeBodyFromBullet(s, *ci.body->impl());
        else ci.body->impl()->compoundDirty = true;
    }
    ci.inBullet = false;
    detachFromBody(ci);
    ci.childIndex = -1;
    ci.placed = false;
}

}  // namespace

void PhysicsWorld::addBody(Rigidbody& rb) {
    auto* bi = rb.impl();
    if (!bi || bi->world == this) return;
    bi->world = this;
    rb.inWorld_ = true;
    ++s_->registrations;
    bi->compoundDirty = true;
    bi->restoreVelocity = true;
    s_->bodies.push_back(&rb);
    rt_.watch(rb.object(), true);
    // The colliders below it may belong to it now.
    std::vector<SceneObject*> stack{&rb.object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        s_->forCollidersOn(*o, [&](Collider* c) {
            c->impl()->recheckBody = true;
            s_->touch(c);
        });
        for (SceneObject* ch : o->children()) stack.push_back(ch);
    }
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    auto* bi = rb.impl();
    if (!bi || bi->world != this) return;
    auto& s = *s_;
    if (bi->body && !bi->appliedKinematic) {
        rb.velocity_ = fromBt(bi->body->getLinearVelocity());
        rb.angular_ = fromBt(bi->body->getAngularVelocity());
    }
    // Switched off, it may leave Bullet with the next change; destroyed, it goes now.
    const bool defer = s.deferLeaving;
    s.deferLeaving = !rb.object().destroyed();
    removeBodyFromBullet(s, *bi);
    // Its colliders find their place again at the next sync.
    std::vector<Collider*> riders = bi->attached;
    std::sort(riders.begin(), riders.end(), joinedEarlier);
    for (Collider* c : riders) {
        unplace(s, *c->impl());
        s.touch(c);
    }
    s.deferLeaving = defer;
    bi->world = nullptr;
    rb.inWorld_ = false;
    s.bodies.erase(std::remove(s.bodies.begin(), s.bodies.end(), &rb), s.bodies.end());
    rt_.watch(rb.object(), false);
}

void PhysicsWorld::addCollider(Collider& c) {
    auto* ci = c.impl();
    if (!ci || ci->world == this) return;
    ci->world = this;
    c.inWorld_ = true;
    ++s_->registrations;
    ci->dirty = true;
    ci->order = ++s_->joined;
    s_->colliders.add(&c);
    s_->touch(&c);
    if (ci->isMesh) s_->meshColliders.add(&c);
    if (ci->ownKinematic) ++s_->kinematicOwns;
    rt_.watch(c.object(), true);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    auto* ci = c.impl();
    if (!ci || ci->world != this) return;
    ci->dirty = true;
    s_->touch(&c);
}

void PhysicsWorld::settleRemovals() { s_->settle(); }

void PhysicsWorld::removeCollider(Collider& c) {
    auto* ci = c.impl();
    if (!ci || ci->world != this) return;
    s_->leave(c, c.object().destroyed());
    rt_.watch(c.object(), false);
}

void PhysicsWorld::State::leave(Collider& c, bool destroyed) {
    auto* ci = c.impl();
    auto& s = *this;
    // Leaving the world reports nothing: its touching pairs are forgotten.
    s.contacts.forgetCollider(ci->serial);
    // Switched off, it may leave Bullet with the next change; destroyed, it goes now.
    const bool defer = s.deferLeaving;
    s.deferLeaving = !destroyed;
    unplace(s, *ci);
    s.deferLeaving = defer;
    if (destroyed) {
        // It never comes back: its Bullet objects go now, while they are still in the cache
        // (a whole course going at once frees them one after the other). Switched off and
        // back on since the last sync, its own object may still wait to leave Bullet.
        s.settle();
        ci->own.reset();
        ci->shape.reset();
        ci->triangles.reset();
    }
    ci->world = nullptr;
    c.inWorld_ = false;
    ci->recheckBody = false;
    s.colliders.remove(&c);
    s.pending.remove(&c);
    s.meshColliders.remove(&c);
    if (ci->ownKinematic) --s.kinematicOwns;
}

namespace {

void prefetch(const void* p, size_t bytes) {
    for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(static_cast<const char*>(p) + at);
}

}  // namespace

// The bodies and colliders of the objects that go leave the world here rather than one by
// one in their disable hooks, in the same order (Bullet sees the same removals). A course's
// colliders lie all over memory and Bullet's removal follows pointers from each (its object,
// broadphase proxy, tree leaf and the leaf's parent), so each is fetched a few removals
// ahead, a step further along that chain each time, and the cache misses overlap.
void PhysicsWorld::objectsLeaving(const std::vector<SceneObject*>& objs) {
    struct Going {
        Collider* collider;
        Rigidbody* body;
    };
    // The last list's memory on this thread, worlds before this one's included: fresh
    // memory for a list this long would be page faults.
    thread_local std::vector<Going> kept;
    std::vector<Going> going;
    going.swap(kept);
    going.clear();
    going.reserve(objs.size());
    constexpr size_t kAhead = 4;
    for (size_t k = 0; k < objs.size(); ++k) {
        // Of an object only its list of components is read here.
        if (k + 4 * kAhead < objs.size()) prefetch(&objs[k + 4 * kAhead]->components(), 24);
        if (k + 2 * kAhead < objs.size()) prefetch(objs[k + 2 * kAhead]->components().data(), 64);
        if (k + kAhead < objs.size())
            for (auto& comp : objs[k + kAhead]->components()) prefetch(comp.get(), 64);
        for (auto& comp : objs[k]->components())
            if (auto* c = componentCast<Collider>(comp.get()); c && c->inWorld_)
                going.push_back({c, nullptr});
            else if (auto* rb = componentCast<Rigidbody>(comp.get()); rb && rb->inWorld_)
                going.push_back({nullptr, rb});
    }
    const size_t n = going.size();
    auto own = [&](size_t i) -> btCollisionObject* {
        Collider* c = i < n ? going[i].collider : nullptr;
        return c && c->impl()->inBullet ? c->impl()->own.get() : nullptr;
    };
    auto leaf = [&](size_t i) -> btDbvtNode* {
        btCollisionObject* b = own(i);
        auto* proxy = b ? static_cast<btDbvtProxy*>(b->getBroadphaseHandle()) : nullptr;
        return proxy ? proxy->leaf : nullptr;
    };
    for (size_t i = 0; i < n; ++i) {
        if (i + 4 * kAhead < n && going[i + 4 * kAhead].collider) prefetch(going[i + 4 * kAhead].collider->impl(), sizeof(Collider::Impl));
        if (btCollisionObject* b = own(i + 3 * kAhead)) prefetch(b, sizeof(btCollisionObject));
        if (btCollisionObject* b = own(i + 2 * kAhead)) prefetch(b->getBroadphaseHandle(), sizeof(btDbvtProxy));
        if (btDbvtNode* l = leaf(i + kAhead)) prefetch(l, sizeof(btDbvtNode));
        if (btDbvtNode* l = leaf(i + kAhead / 2); l && l->parent) prefetch(l->parent, sizeof(btDbvtNode));
        // Every one of these objects is destroyed and goes with its watch at this end of
        // frame: a collider leaves without looking at its object again.
        if (Collider* c = going[i].collider) {
            if (c->impl()->world == this) s_->leave(*c, true);
        } else {
            removeBody(*going[i].body);
        }
    }
    going.clear();
    kept.swap(going);
    s_->leftObjects = &objs;
    s_->registrationsAtLeaving = s_->registrations;
}

// The objects that go left the world in objectsLeaving; only what their hooks put back
// since, and the contact reports that name them, are left to forget. With neither, the
// walk over every going object and its components finds nothing.
void PhysicsWorld::objectsDestroyed(const std::vector<SceneObject*>& objs) {
    auto& s = *s_;
    const bool left = s.leftObjects == &objs && s.registrations == s.registrationsAtLeaving;
    s.leftObjects = nullptr;
    if (left && !s.contacts.remembersObjects()) return;
    for (SceneObject* o : objs) objectDestroyed(*o);
}

void PhysicsWorld::objectDestroyed(SceneObject& obj) {
    auto& s = *s_;
    for (auto& c : obj.components())
        if (auto* col = componentCast<Collider>(c.get())) {
            if (col->inWorld_) removeCollider(*col);
        } else if (auto* rb = componentCast<Rigidbody>(c.get())) {
            if (rb->inWorld_) removeBody(*rb);
        }
    s.contacts.forgetObject(obj);
}

// ---- sync ----

namespace {

void setOwnFlags(Collider::Impl& ci) {
    btCollisionObject& o = *ci.own;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    bool kinematic = ci.body || ci.ownKinematic;
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (ci.appliedTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// A collider's object of its own: a body (mass 0) for one that moves, else a plain object.
std::unique_ptr<btCollisionObject> makeOwn(Collider::Impl& ci, bool moves) {
    std::unique_ptr<btCollisionObject> o;
    if (moves) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, ci.shape.get());
        o = std::make_unique<btRigidBody>(info);
    } else {
        o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(ci.shape.get());
    }
    o->setUserIndex(kColliderObject);
    o->setUserPointer(&ci);
    return o;
}

void addOwn(PhysicsWorld::State& s, Collider::Impl& ci) {
    s.settle();
    btDiscreteDynamicsWorld& w = s.world;
    const int group = ci.body ? kGroupBodyTrigger : kGroupStatic, mask = ci.body ? kMaskBodyTrigger : kMaskStatic;
    if (btRigidBody* rb = btRigidBody::upcast(ci.own.get())) w.addRigidBody(rb, group, mask);
    else w.addCollisionObject(ci.own.get(), group, mask);
    // Adding resets the activation state of static objects.
    setOwnFlags(ci);
    s.world.noteFlags();
    ci.inBullet = true;
}

}  // namespace

// Runs before every step and ray cast. The work grows with what changed: the colliders
// that were added, changed or moved (the runtime lists the watched objects that moved)
// and the bodies; a collider that stays where it is costs nothing.
void PhysicsWorld::sync() {
    auto& s = *s_;
    rt_.takeChanged(s.changed);
    s.gatherWork();
    s.checkBodySettings();
    s.placeColliders();
    s.rebuildCompounds();
    s.followCodeMoves();
    s.work.clear();
    s.changed.clear();
}

// A moved collider whose Bullet object only takes the new pose (a kinematic one, or a
// trigger riding on a body) and that nothing else changed for: the pose is set here, as
// the later phases would set it, and it stays out of this sync's work; so does a part of
// a body that is where Bullet has it. Setting a kinematic object's pose makes no call on
// Bullet's world, so doing it before the other colliders' changes leaves Bullet's calls
// as they were. False: it needs the full look.
[[gnu::always_inline]] inline bool PhysicsWorld::State::followMove(Collider& c, uint64_t hierarchy) {
    auto& ci = *c.impl();
    // Kinematic or riding on a body (a part of its compound, or a trigger on it).
    if (!(ci.ownKinematic || ci.body) || !ci.placed || ci.dirty || ci.recheckBody || ci.isMesh || pending.contains(&c))
        return false;
    const SceneObject& o = c.object();
    if (o.layer() != ci.appliedLayer || c.trigger() != ci.appliedTrigger) return false;
    const uint64_t rev = o.transformRevision();
    if (rev == ci.seenRevision) return true;  // where Bullet has it (a body's part after its step)
    if (!ci.own || !ci.inBullet) return false;
    // Moved: its body is looked for again after a change of parents, and a new scale
    // rebuilds its shape.
    if (ci.bodyLookedUp != hierarchy) return false;
    const uint64_t basis = o.basisRevision();
    if (basis != ci.scaleSeenBasis) {
        if (!sameScale(lossyScale(o.localToWorld()), ci.shapeScale)) return false;
        ci.scaleSeenBasis = basis;
    }
    ci.seenRevision = rev;
    if (basis != ci.frameSeenBasis) {
        const btTransform t = colliderFrame(c);
        ci.frameBasis = t.getBasis();
        ci.frameSeenBasis = basis;
        ci.own->setWorldTransform(t);
    } else {
        // The same rotation as last time: its matrix as made from it then.
        ci.own->setWorldTransform(btTransform(ci.frameBasis, colliderOrigin(c)));
    }
    return true;
}

// 0. This sync's colliders, in the order they joined (the order Bullet is given them):
// those touched since the last sync, those on objects that moved or changed layer, and
// mesh colliders whose mesh changed.
void PhysicsWorld::State::gatherWork() {
    colliders.compact();
    meshColliders.compact();
    const uint64_t hierarchy = SceneObject::hierarchyRevision();
    for (SceneObject* o : changed)
        forCollidersOn(*o, [&](Collider* c) {
            if (!followMove(*c, hierarchy)) touch(c);
        });
    for (Collider* c : meshColliders.items()) {
        auto& ci = *c->impl();
        if (!ci.placed) continue;
        auto* mc = static_cast<MeshCollider*>(c);
        const void* m = mc->mesh ? mc->mesh.get() : nullptr;
        if (!m)
            if (auto* mr = c->object().get<MeshRenderer>()) m = mr->mesh.get();
        if (m != ci.appliedMesh || mc->convex != ci.appliedConvex) touch(c);
    }
    pending.takeAll(work);
    std::sort(work.begin(), work.end(), joinedEarlier);
}

// 1. Bodies: settings that need a rebuild of the compound mark it; damping is set in place.
void PhysicsWorld::State::checkBodySettings() {
    for (Rigidbody* rb : bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet || rb->mass() != bi.appliedMass || rb->centerOfMassOffset != bi.appliedCom ||
            rb->object().layer() != bi.appliedLayer)
            bi.compoundDirty = true;
        else if (rb->kinematic() != bi.appliedKinematic)
            (rb->kinematic() ? bi.freeze : bi.compoundDirty) = true;
        if (bi.inBullet && (rb->linearDamping != bi.appliedLinDamp || rb->angularDamping != bi.appliedAngDamp)) {
            bi.body->setDamping(rb->linearDamping, rb->angularDamping);
            bi.appliedLinDamp = rb->linearDamping;
            bi.appliedAngDamp = rb->angularDamping;
        }
    }
}

// 2. Colliders of this sync: where each one belongs (a body's compound, a body trigger,
// or an object of its own), and its shape.
void PhysicsWorld::State::placeColliders() {
    for (Collider* c : work) {
        auto& ci = *c->impl();
        SceneObject& o = c->object();
        uint64_t rev = o.transformRevision();
        bool moved = rev != ci.seenRevision;
        if (moved && ci.placed && !sameScale(lossyScale(o.localToWorld()), ci.shapeScale)) ci.dirty = true;
        if (o.layer() != ci.appliedLayer || c->trigger() != ci.appliedTrigger) ci.dirty = true;
        if (auto* mc = ci.isMesh ? static_cast<MeshCollider*>(c) : nullptr) {
            const void* m = mc->mesh ? mc->mesh.get() : nullptr;
            if (!m)
                if (auto* mr = o.get<MeshRenderer>()) m = mr->mesh.get();
            if (m != ci.appliedMesh || mc->convex != ci.appliedConvex) ci.dirty = true;
        }
        // Its body can change only when a body came or went above it, or parents changed.
        Rigidbody* want = ci.body;
        const uint64_t hierarchy = SceneObject::hierarchyRevision();
        if (ci.recheckBody || !ci.placed || (moved && ci.bodyLookedUp != hierarchy)) {
            want = c->attachedBody();
            if (want && (!want->impl() || want->impl()->world != owner)) want = nullptr;
            ci.bodyLookedUp = hierarchy;
        }
        ci.recheckBody = false;
        if (ci.placed && !ci.dirty && want == ci.body) continue;

        unplace(*this, ci);
        ci.scaleSeenBasis = 0;
        bool trigger = c->trigger();
        if (!buildShape(*c, ci, lossyScale(o.localToWorld()), want && !trigger && !want->kinematic())) {
            ci.placed = true;  // nothing to collide with until its mesh is there
            ci.dirty = false;
            ci.appliedTrigger = trigger;
            ci.appliedLayer = o.layer();
            continue;
        }
        ci.appliedTrigger = trigger;
        ci.appliedLayer = o.layer();
        ci.body = want;
        if (want) want->impl()->attached.push_back(c);
        ci.placed = true;
        ci.dirty = false;
        if (want && !trigger) {
            want->impl()->compoundDirty = true;
            if (want->impl()->inBullet) removeBodyFromBullet(*this, *want->impl());
            continue;
        }
        const bool moves = want || ci.ownKinematic;
        if (!ci.own || (btRigidBody::upcast(ci.own.get()) != nullptr) != moves) {
            ci.own = makeOwn(ci, moves);
        } else {
            ci.own->setCollisionShape(ci.shape.get());
        }
        btTransform t = colliderFrame(*c);
        ci.own->setWorldTransform(t);
        ci.own->setInterpolationWorldTransform(t);
        if (btRigidBody* rb = btRigidBody::upcast(ci.own.get())) {
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        addOwn(*this, ci);
        ci.seenRevision = rev;
    }
}

// 3. Bodies: rebuild the compounds that changed and put the bodies (back) into Bullet.
void PhysicsWorld::State::rebuildCompounds() {
    for (Rigidbody* rb : bodies) {
        auto& bi = *rb->impl();
        if (!bi.compoundDirty) {
            if (bi.freeze) freezeInPlace(*rb);
            continue;
        }
        bi.freeze = false;
        // Back from inactive, or made dynamic again: the kept velocity; otherwise Bullet's.
        bool restore = bi.restoreVelocity || (bi.appliedKinematic && !rb->kinematic());
        bi.restoreVelocity = false;
        if (!bi.compound) bi.compound = std::make_unique<btCompoundShape>(false);
        if (!bi.body) {
            btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, &empty);
            bi.body = std::make_unique<btRigidBody>(info);
            bi.body->setUserIndex(kBodyObject);
            bi.body->setUserPointer(&bi);
        }
        removeBodyFromBullet(*this, bi);
        btTransform frame = bodyFrame(*rb);
        btTransform inv = frame.inverse();
        std::vector<Collider*> riders = bi.attached;
        std::sort(riders.begin(), riders.end(), joinedEarlier);
        for (Collider* c : riders) {
            auto& ci = *c->impl();
            if (ci.body != rb || ci.appliedTrigger || !ci.shape || !ci.placed) continue;
            ci.childIndex = int(bi.solids.size());
            bi.solids.push_back(c);
            bi.compound->addChildShape(inv * colliderFrame(*c), ci.shape.get());
            ci.seenRevision = c->object().transformRevision();
        }
        btRigidBody& body = *bi.body;
        body.setCollisionShape(bi.solids.empty() ? static_cast<btCollisionShape*>(&empty) : bi.compound.get());
        int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (rb->kinematic()) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setMassProps(0, btVector3(0, 0, 0));
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            body.setCollisionFlags(flags);
            btVector3 inertia(0, 0, 0);
            if (bi.solids.empty()) btBoxShape(btVector3(0.5f, 0.5f, 0.5f)).calculateLocalInertia(rb->mass(), inertia);
            else bi.compound->calculateLocalInertia(rb->mass(), inertia);
            body.setMassProps(rb->mass(), inertia);
            if (restore) {
                body.setLinearVelocity(toBt(rb->velocity_));
                body.setAngularVelocity(toBt(rb->angular_));
            }
        }
        body.updateInertiaTensor();
        body.setDamping(rb->linearDamping, rb->angularDamping);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        body.forceActivationState(DISABLE_DEACTIVATION);
        settle();
        world.addRigidBody(&body, kGroupBody, bi.solids.empty() ? 0 : kMaskBody);
        body.forceActivationState(DISABLE_DEACTIVATION);
        if (!rb->kinematic()) {
            body.setGravity(world.getGravity());
            if (bi.pendingForce != Vec3(0.0f)) body.applyCentralForce(toBt(bi.pendingForce));
        }
        bi.pendingForce = Vec3(0.0f);
        bi.inBullet = true;
        bi.compoundDirty = false;
        bi.appliedKinematic = rb->kinematic();
        bi.appliedMass = rb->mass();
        bi.appliedCom = rb->centerOfMassOffset;
        bi.appliedLayer = rb->object().layer();
        bi.appliedLinDamp = rb->linearDamping;
        bi.appliedAngDamp = rb->angularDamping;
        bi.seenRevision = rb->object().transformRevision();
    }
}

// A body made kinematic with its compound as it was keeps its place in Bullet (its
// broadphase entry and pairs): the flags, mass and pose a rebuild would give it, without
// taking the body out and putting it back. Made dynamic again, it is rebuilt.
void PhysicsWorld::State::freezeInPlace(Rigidbody& rb) {
    auto& bi = *rb.impl();
    bi.freeze = false;
    btRigidBody& body = *bi.body;
    const btTransform frame = bodyFrame(rb);
    const int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    world.noteFlags();
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.updateInertiaTensor();
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    body.forceActivationState(DISABLE_DEACTIVATION);
    bi.pendingForce = Vec3(0.0f);
    bi.appliedKinematic = true;
    bi.seenRevision = rb.object().transformRevision();
}

// 4. Transforms written by code since the last look: bodies teleport (kinematic ones
// move), compound children and own objects follow their objects.
void PhysicsWorld::State::followCodeMoves() {
    for (Rigidbody* rb : bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet) continue;
        uint64_t rev = rb->object().transformRevision();
        if (rev != bi.seenRevision) {
            bi.seenRevision = rev;
            btTransform frame = bodyFrame(*rb);
            bi.body->setWorldTransform(frame);
            // Kinematic bodies move (Bullet derives their velocity); dynamic ones teleport.
            if (!bi.appliedKinematic) bi.body->setInterpolationWorldTransform(frame);
        }
        bool childMoved = false;
        btTransform inv;
        for (Collider* c : bi.solids) {
            auto& ci = *c->impl();
            uint64_t crev = c->object().transformRevision();
            if (crev == ci.seenRevision) continue;
            if (!childMoved) inv = bodyFrame(*rb).inverse();
            childMoved = true;
            ci.seenRevision = crev;
            bi.compound->updateChildTransform(ci.childIndex, inv * colliderFrame(*c), false);
        }
        if (childMoved) {
            bi.compound->recalculateLocalAabb();
            settle();
            world.updateSingleAabb(bi.body.get());
        }
    }
    for (Collider* c : work) {
        auto& ci = *c->impl();
        if (!ci.own || !ci.inBullet || !ci.world) continue;
        uint64_t rev = c->object().transformRevision();
        if (rev == ci.seenRevision) continue;
        ci.seenRevision = rev;
        btTransform t = colliderFrame(*c);
        if (ci.body || ci.ownKinematic) {
            ci.own->setWorldTransform(t);
            continue;
        }
        // A static collider moved in two steps running is moving: make it kinematic so
        // that it carries a velocity into its contacts.
        uint64_t stamp = step + 1;
        if (ci.lastMoveStep && ci.lastMoveStep + 1 >= stamp) {
            takeOut(ci.own.get());
            ci.ownKinematic = true;
            ++kinematicOwns;
            // A body from here on, which Bullet gives the velocity of its moves: it starts
            // from where the static object was last placed.
            auto body = makeOwn(ci, true);
            body->setInterpolationWorldTransform(ci.own->getInterpolationWorldTransform());
            ci.own = std::move(body);
            ci.own->setWorldTransform(t);
            addOwn(*this, ci);
        } else {
            ci.own->setWorldTransform(t);
            ci.own->setInterpolationWorldTransform(t);
            settle();
            world.updateSingleAabb(ci.own.get());
            world.bumpRevision();
        }
        ci.lastMoveStep = stamp;
    }
}

// ---- step ----

void PhysicsWorld::fixedStep(double dt) {
    auto& s = *s_;
    sync();
    // Nothing that moves, nothing that can touch: only static colliders meet nothing.
    if (size_t(s.world.getNonStaticRigidBodies().size()) > s.leavingMoving || s.kinematicOwns > 0) {
        s.settle();
        if (stepTimer) {
            auto t0 = std::chrono::steady_clock::now();
            s.world.stepSimulation(btScalar(dt), 0);
            stepTimer(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        } else {
            s.world.stepSimulation(btScalar(dt), 0);
        }
    }
    ++s.step;
    s.writeBackPoses();
    s.contacts.update(s.world, s.dispatcher);
    s.contacts.deliver();
}

// Body poses back to their objects; those writes are not code moves.
void PhysicsWorld::State::writeBackPoses() {
    for (Rigidbody* rb : bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet || bi.appliedKinematic) continue;
        btTransform t = bi.body->getWorldTransform() *
                        btTransform(btQuaternion::getIdentity(), toBt(-rb->centerOfMassOffset));
        SceneObject& o = rb->object();
        o.setRotation(fromBt(t.getRotation()));
        o.setPosition(fromBt(t.getOrigin()));
    }
    for (Rigidbody* rb : bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet) continue;
        bi.seenRevision = rb->object().transformRevision();
        for (Collider* c : bi.solids) c->impl()->seenRevision = c->object().transformRevision();
    }
    for (Rigidbody* rb : bodies)
        for (Collider* c : rb->impl()->attached) {
            auto& ci = *c->impl();
            if (!ci.own || !ci.inBullet) continue;
            ci.own->setWorldTransform(colliderFrame(*c));
            ci.seenRevision = c->object().transformRevision();
        }
}

// ---- queries ----

uint64_t PhysicsWorld::staticRevision() const { return s_->world.revision; }

bool PhysicsWorld::staticBoxesIn(Vec3 lo, Vec3 hi, std::vector<Physics::StaticSweeper::Box>& out) {
    // What sphereCast's sweep looks at: Bullet's filter for a default query, then its own.
    struct Near : btBroadphaseAabbCallback {
        std::vector<Physics::StaticSweeper::Box>* out = nullptr;
        bool other = false;
        bool process(const btBroadphaseProxy* p) override {
            if (!(p->m_collisionFilterGroup & btBroadphaseProxy::AllFilter) ||
                !(p->m_collisionFilterMask & btBroadphaseProxy::DefaultFilter))
                return true;
            auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (co->getUserIndex() != kColliderObject || !co->hasContactResponse() || !co->isStaticObject()) return true;
            auto* ci = static_cast<const Collider::Impl*>(co->getUserPointer());
            if (ci->appliedTrigger) return true;
            if (co->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                other = true;
                return true;
            }
            const btTransform& t = co->getWorldTransform();
            Physics::StaticSweeper::Box b;
            for (int k = 0; k < 3; ++k) b.axis[k] = fromBt(t.getBasis().getColumn(k));
            b.center = fromBt(t.getOrigin());
            b.half = fromBt(static_cast<const btBoxShape*>(co->getCollisionShape())->getHalfExtentsWithMargin());
            const Vec3 reach = glm::abs(b.axis[0]) * b.half.x + glm::abs(b.axis[1]) * b.half.y + glm::abs(b.axis[2]) * b.half.z;
            b.lo = b.center - reach;
            b.hi = b.center + reach;
            b.object = &ci->owner->object();
            out->push_back(b);
            return true;
        }
    } near;
    out.clear();
    near.out = &out;
    sync();
    s_->broadphase.aabbTest(toBt(lo), toBt(hi), near);
    return !near.other;
}

std::optional<Physics::RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                     uint32_t layerMask) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return std::nullopt;
    sync();
    Vec3 dir = direction / len;
    btVector3 from = toBt(origin), to = toBt(origin + dir * maxDistance);

    struct Callback : btCollisionWorld::RayResultCallback {
        uint32_t mask;
        Collider* hit = nullptr;
        btVector3 normal;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!RayResultCallback::needsCollision(proxy)) return false;
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return co->hasContactResponse();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = colliderAt(r.m_collisionObject, index);
            if (!c || c->impl()->appliedTrigger) return m_closestHitFraction;
            int layer = c->object().layer();
            if (layer >= 0 && layer < 32 && !(mask & (1u << layer))) return m_closestHitFraction;
            if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            hit = c;
            normal = normalInWorld ? r.m_hitNormalLocal
                                   : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            return r.m_hitFraction;
        }
    } cb;
    cb.mask = layerMask;
    s_->world.rayTest(from, to, cb);
    if (!cb.hit) return std::nullopt;
    Physics::RayHit h;
    h.object = &cb.hit->object();
    h.distance = cb.m_closestHitFraction * maxDistance;
    h.point = origin + dir * h.distance;
    h.normal = glm::normalize(fromBt(cb.normal));
    return h;
}

std::optional<Physics::RayHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                        uint32_t layerMask) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance) || !(radius > 0)) return std::nullopt;
    sync();
    Vec3 dir = direction / len;
    btTransform from(btQuaternion::getIdentity(), toBt(origin)), to(btQuaternion::getIdentity(), toBt(origin + dir * maxDistance));

    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
        uint32_t mask = ~0u;
        Collider* hit = nullptr;
        Callback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
            auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // A body is never hit, kinematic ones (a car frozen by the game) included,
            // so no time goes into sweeping the sphere against one.
            return co->getUserIndex() == kColliderObject && co->hasContactResponse() && co->isStaticObject();
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            Collider* c = colliderAt(r.m_hitCollisionObject, index);
            if (!c || c->impl()->appliedTrigger) return m_closestHitFraction;
            int layer = c->object().layer();
            if (layer >= 0 && layer < 32 && !(mask & (1u << layer))) return m_closestHitFraction;
            btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
            hit = c;
            return f;
        }
    } cb(from.getOrigin(), to.getOrigin());
    cb.mask = layerMask;
    btSphereShape sphere(radius);
    s_->world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hit) return std::nullopt;
    Physics::RayHit h;
    h.object = &cb.hit->object();
    h.distance = cb.m_closestHitFraction * maxDistance;
    h.point = fromBt(cb.m_hitPointWorld);
    h.normal = glm::normalize(fromBt(cb.m_hitNormalWorld));
    return h;
}

}  // namespace ts
