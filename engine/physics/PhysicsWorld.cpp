#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/Internal.h"
#include "platform/Log.h"

namespace ts {

namespace {

PhysicsWorld* g_world = nullptr;

// Broadphase groups: bodies, static colliders, triggers that ride on a body.
constexpr int kGroupBody = 1;  // Bullet's default group, so plain ray casts see bodies
constexpr int kGroupStatic = 2;
constexpr int kGroupBodyTrigger = 4;
constexpr int kMaskBody = -1;
constexpr int kMaskStatic = kGroupBody | kGroupBodyTrigger;
constexpr int kMaskBodyTrigger = kGroupBody | kGroupStatic;

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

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
    btTransform t(bt(o.rotation()), bt(o.position()));
    return t * btTransform(btQuaternion::getIdentity(), bt(rb.centerOfMassOffset));
}

// The world frame of a collider: its object's rotation at its (scaled) centre.
btTransform colliderFrame(const Collider& c) {
    const SceneObject& o = c.object();
    Vec3 centre = Vec3(o.localToWorld() * Vec4(c.center(), 1.0f));
    return btTransform(bt(o.rotation()), bt(centre));
}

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

// The collider behind a contact point on a Bullet object (index: compound child).
Collider* colliderAt(const btCollisionObject* co, int index) {
    if (co->getUserIndex() == kBodyObject) {
        auto* bi = static_cast<const Rigidbody::Impl*>(co->getUserPointer());
        if (bi->solids.size() == 1) return bi->solids[0];
        if (index >= 0 && size_t(index) < bi->solids.size()) return bi->solids[size_t(index)];
        return nullptr;
    }
    if (co->getUserIndex() == kColliderObject) return static_cast<const Collider::Impl*>(co->getUserPointer())->owner;
    return nullptr;
}

btCollisionObject* bulletObjectOf(Collider* c) {
    auto& ci = *c->impl();
    if (ci.own && ci.inBullet) return ci.own.get();
    if (ci.body && ci.childIndex >= 0 && ci.body->impl()->inBullet) return ci.body->impl()->body.get();
    return nullptr;
}

// Closest distance between two colliders, up to `limit` (larger: farther or unknown).
// Bullet drops the manifold of compound children as soon as their boxes part, so a
// touching pair without points is measured here.
float closestDistance(btCollisionWorld& w, Collider* ca, Collider* cb, float limit) {
    btCollisionObject* oa = bulletObjectOf(ca);
    btCollisionObject* ob = bulletObjectOf(cb);
    if (!oa || !ob) return limit * 2;
    struct Callback : btCollisionWorld::ContactResultCallback {
        Collider* a;
        Collider* b;
        float best;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            Collider* c0 = colliderAt(w0->getCollisionObject(), i0);
            Collider* c1 = colliderAt(w1->getCollisionObject(), i1);
            if ((c0 == a && c1 == b) || (c0 == b && c1 == a)) best = std::min(best, float(cp.getDistance()));
            return 0;
        }
    } cb_;
    cb_.a = ca;
    cb_.b = cb;
    cb_.best = limit * 2;
    cb_.m_closestDistanceThreshold = limit;
    w.contactPairTest(oa, ob, cb_);
    return cb_.best;
}

struct KeyRef {
    SceneObject* recv = nullptr;
    SceneObject* arg = nullptr;
    bool trigger = false;
    bool operator==(const KeyRef& o) const { return recv == o.recv && arg == o.arg && trigger == o.trigger; }
};

bool keyLess(uint64_t ra, uint64_t aa, bool ta, uint64_t rb, uint64_t ab, bool tb) {
    if (ra != rb) return ra < rb;
    if (aa != ab) return aa < ab;
    return ta < tb;
}

}  // namespace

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

    struct PairState {
        uint32_t a, b;  // collider serials, a < b
        Collider* ca;
        Collider* cb;
        bool trigger;
        int nk;
        KeyRef keys[2];
    };
    struct Entry {
        uint32_t a, b;
        Collider* ca;
        Collider* cb;
        float dist;
    };
    struct Key {
        uint64_t recvId, argId;
        bool trigger;
        SceneObject* recv;
        SceneObject* arg;
        int count, prev;
    };
    enum class Kind { ContactEnd, TriggerExit, ContactBegin, TriggerEnter, TriggerStay };
    struct Report {
        Kind kind;
        SceneObject* recv;
        SceneObject* arg;
    };

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape empty;
    Filter filter;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    bool structureDirty = true;
    uint64_t step = 0;
    uint32_t noCollide[32] = {};  // bit b of entry a: layers a and b do not collide

    std::vector<Entry> entries;
    std::vector<PairState> pairs, nextPairs;
    std::vector<Key> keys;
    std::vector<Report> reports;

    bool collide(int a, int b) const {
        if (a < 0 || a > 31 || b < 0 || b > 31) return true;
        return !(noCollide[a] & (1u << b));
    }

    // ---- report keys ----

    Key* findKey(const KeyRef& k) {
        uint64_t r = k.recv->id(), a = k.arg->id();
        auto it = std::lower_bound(keys.begin(), keys.end(), k, [&](const Key& x, const KeyRef&) {
            return keyLess(x.recvId, x.argId, x.trigger, r, a, k.trigger);
        });
        if (it != keys.end() && it->recvId == r && it->argId == a && it->trigger == k.trigger) return &*it;
        return nullptr;
    }

    void incKey(const KeyRef& k) {
        if (Key* f = findKey(k)) {
            ++f->count;
            return;
        }
        uint64_t r = k.recv->id(), a = k.arg->id();
        auto it = std::lower_bound(keys.begin(), keys.end(), k, [&](const Key& x, const KeyRef&) {
            return keyLess(x.recvId, x.argId, x.trigger, r, a, k.trigger);
        });
        keys.insert(it, Key{r, a, k.trigger, k.recv, k.arg, 1, 0});
    }

    void decKey(const KeyRef& k, bool silent) {
        Key* f = findKey(k);
        if (!f) return;
        if (f->count > 0) --f->count;
        if (silent) {
            if (f->prev > 0) --f->prev;
            if (f->count == 0 && f->prev == 0) keys.erase(keys.begin() + (f - keys.data()));
        }
    }

    // The objects that hear about a touching collider pair.
    static int deriveKeys(Collider* ca, Collider* cb, bool trigger, KeyRef out[2]) {
        int n = 0;
        Rigidbody* ba = ca->impl()->body;
        Rigidbody* bb = cb->impl()->body;
        if (!trigger) {
            if (ba) out[n++] = {&ba->object(), bb ? &bb->object() : &cb->object(), false};
            if (bb) out[n++] = {&bb->object(), ba ? &ba->object() : &ca->object(), false};
            return n;
        }
        Collider* t = ca->impl()->appliedTrigger ? ca : cb;
        Collider* solid = t == ca ? cb : ca;
        Rigidbody* bt = t->impl()->body;
        Rigidbody* bs = solid->impl()->body;
        if (bs && bs != bt) out[n++] = {&bs->object(), &t->object(), true};
        out[n++] = {&t->object(), &solid->object(), true};
        return n;
    }

    void beginPair(uint32_t a, uint32_t b, Collider* ca, Collider* cb, bool trigger) {
        PairState p{a, b, ca, cb, trigger, 0, {}};
        p.nk = deriveKeys(ca, cb, trigger, p.keys);
        for (int i = 0; i < p.nk; ++i) incKey(p.keys[i]);
        nextPairs.push_back(p);
    }

    void endPair(const PairState& p, bool silent) {
        for (int i = 0; i < p.nk; ++i) decKey(p.keys[i], silent);
    }
};

// ---- life ----

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), s_(std::make_unique<State>()) {
    if (g_world) throw std::logic_error("a physics world exists already");
    g_world = this;
    auto& s = *s_;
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
    s.entries.reserve(256);
    s.pairs.reserve(64);
    s.nextPairs.reserve(64);
    s.keys.reserve(64);
    s.reports.reserve(64);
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
    while (!s_->colliders.empty()) removeCollider(*s_->colliders.back());
    while (!s_->bodies.empty()) removeBody(*s_->bodies.back());
    if (Runtime::exists() && &Runtime::current() == &rt_) rt_.removeSystem(this);
    g_world = nullptr;
}

std::unique_ptr<PhysicsWorld> PhysicsWorld::install(Runtime& rt) { return std::make_unique<PhysicsWorld>(rt); }

PhysicsWorld* PhysicsWorld::current() { return g_world; }

btDiscreteDynamicsWorld* PhysicsWorld::bulletWorld() { return &s_->world; }

Vec3 PhysicsWorld::gravity() const { return vec(s_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
    s_->world.setGravity(bt(g));
    for (Rigidbody* rb : s_->bodies)
        if (rb->impl()->inBullet && !rb->impl()->appliedKinematic) rb->impl()->body->setGravity(bt(g));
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
    for (Collider* c : s_->colliders) c->impl()->dirty = true;
    for (Rigidbody* rb : s_->bodies) rb->impl()->compoundDirty = true;
}

bool PhysicsWorld::layersCollide(int a, int b) const { return s_->collide(a, b); }

uint64_t PhysicsWorld::steps() const { return s_->step; }
size_t PhysicsWorld::bodyCount() const { return s_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return s_->colliders.size(); }
size_t PhysicsWorld::touchingPairs() const { return s_->pairs.size(); }

// ---- registration ----

namespace {

void removeBodyFromBullet(btDiscreteDynamicsWorld& w, Rigidbody::Impl& bi) {
    if (bi.inBullet) w.removeRigidBody(bi.body.get());
    bi.inBullet = false;
    if (bi.compound)
        while (bi.compound->getNumChildShapes() > 0) bi.compound->removeChildShapeByIndex(bi.compound->getNumChildShapes() - 1);
    for (Collider* c : bi.solids) c->impl()->childIndex = -1;
    bi.solids.clear();
    bi.compoundDirty = true;
}

// Takes a collider out of its place in Bullet (its own object, or its body's compound).
void unplace(btDiscreteDynamicsWorld& w, Collider::Impl& ci) {
    if (ci.own && ci.inBullet) {
        w.removeRigidBody(ci.own.get());
    } else if (ci.body) {
        if (ci.childIndex >= 0) removeBodyFromBullet(w, *ci.body->impl());
        else ci.body->impl()->compoundDirty = true;
    }
    ci.inBullet = false;
    ci.body = nullptr;
    ci.childIndex = -1;
    ci.placed = false;
}

}  // namespace

void PhysicsWorld::addBody(Rigidbody& rb) {
    auto* bi = rb.impl();
    if (!bi || bi->world == this) return;
    bi->world = this;
    bi->compoundDirty = true;
    bi->restoreVelocity = true;
    s_->bodies.push_back(&rb);
    s_->structureDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    auto* bi = rb.impl();
    if (!bi || bi->world != this) return;
    auto& s = *s_;
    if (bi->body && !bi->appliedKinematic) {
        rb.velocity_ = vec(bi->body->getLinearVelocity());
        rb.angular_ = vec(bi->body->getAngularVelocity());
    }
    removeBodyFromBullet(s.world, *bi);
    for (Collider* c : s.colliders)
        if (c->impl()->body == &rb) unplace(s.world, *c->impl());
    bi->world = nullptr;
    s.bodies.erase(std::remove(s.bodies.begin(), s.bodies.end(), &rb), s.bodies.end());
    s.structureDirty = true;
}

void PhysicsWorld::addCollider(Collider& c) {
    auto* ci = c.impl();
    if (!ci || ci->world == this) return;
    ci->world = this;
    ci->dirty = true;
    s_->colliders.push_back(&c);
    s_->structureDirty = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    auto* ci = c.impl();
    if (!ci || ci->world != this) return;
    auto& s = *s_;
    // Leaving the world reports nothing: its touching pairs are forgotten.
    uint32_t id = ci->serial;
    auto it = std::remove_if(s.pairs.begin(), s.pairs.end(), [&](const State::PairState& p) {
        if (p.a != id && p.b != id) return false;
        s.endPair(p, true);
        return true;
    });
    s.pairs.erase(it, s.pairs.end());
    unplace(s.world, *ci);
    ci->world = nullptr;
    s.colliders.erase(std::remove(s.colliders.begin(), s.colliders.end(), &c), s.colliders.end());
    s.structureDirty = true;
}

void PhysicsWorld::objectDestroyed(SceneObject& obj) {
    auto& s = *s_;
    for (auto& c : obj.components())
        if (auto* col = dynamic_cast<Collider*>(c.get())) removeCollider(*col);
        else if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) removeBody(*rb);
    std::erase_if(s.keys, [&](const State::Key& k) { return k.recv == &obj || k.arg == &obj; });
}

// ---- sync ----

namespace {

// Builds the collider's shape at the given world scale. False when it has none.
bool buildShape(Collider& c, Collider::Impl& ci, Vec3 scale, bool forceConvex) {
    ci.shape.reset();
    ci.triangles.reset();
    ci.shapeScale = scale;
    ci.appliedMesh = nullptr;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 half = glm::max(glm::abs(box->size() * scale) * 0.5f, Vec3(0.0005f));
        auto shape = std::make_unique<btBoxShape>(bt(half));
        float smallest = std::min(half.x, std::min(half.y, half.z));
        shape->setMargin(std::min(0.04f, smallest * 0.5f));
        ci.shape = std::move(shape);
        return true;
    }
    auto* mc = dynamic_cast<MeshCollider*>(&c);
    if (!mc) return false;
    MeshRef mesh = mc->mesh;
    if (!mesh)
        if (auto* mr = c.object().get<MeshRenderer>()) mesh = mr->mesh;
    if (!mesh || mesh->positions.size() < 3) return false;
    ci.appliedMesh = mesh.get();
    ci.appliedConvex = mc->convex;
    if (mc->convex || forceConvex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (auto& p : mesh->positions) hull->addPoint(bt(p * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        ci.shape = std::move(hull);
        return true;
    }
    auto tris = std::make_unique<btTriangleMesh>();
    auto& P = mesh->positions;
    auto add = [&](uint32_t i, uint32_t j, uint32_t k) {
        if (i >= P.size() || j >= P.size() || k >= P.size()) return;
        tris->addTriangle(bt(P[i] * scale), bt(P[j] * scale), bt(P[k] * scale), true);
    };
    if (!mesh->indices.empty())
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) add(mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]);
    else
        for (uint32_t i = 0; i + 2 < P.size(); i += 3) add(i, i + 1, i + 2);
    if (tris->getNumTriangles() == 0) return false;
    ci.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
    ci.triangles = std::move(tris);
    return true;
}

void setOwnFlags(Collider::Impl& ci) {
    btRigidBody& o = *ci.own;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    bool kinematic = ci.body || ci.ownKinematic;
    flags |= kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (ci.appliedTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void addOwn(btDiscreteDynamicsWorld& w, Collider::Impl& ci) {
    if (ci.body) w.addRigidBody(ci.own.get(), kGroupBodyTrigger, kMaskBodyTrigger);
    else w.addRigidBody(ci.own.get(), kGroupStatic, kMaskStatic);
    // Adding resets the activation state of static objects.
    setOwnFlags(ci);
    ci.inBullet = true;
}

}  // namespace

void PhysicsWorld::sync() {
    auto& s = *s_;
    bool structure = s.structureDirty;
    s.structureDirty = false;

    // Bodies: settings that need a rebuild.
    for (Rigidbody* rb : s.bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet || rb->kinematic() != bi.appliedKinematic || rb->mass() != bi.appliedMass ||
            rb->centerOfMassOffset != bi.appliedCom || rb->object().layer() != bi.appliedLayer)
            bi.compoundDirty = true;
        if (bi.inBullet && (rb->linearDamping != bi.appliedLinDamp || rb->angularDamping != bi.appliedAngDamp)) {
            bi.body->setDamping(rb->linearDamping, rb->angularDamping);
            bi.appliedLinDamp = rb->linearDamping;
            bi.appliedAngDamp = rb->angularDamping;
        }
    }

    // Colliders: where each one belongs, and its shape.
    for (Collider* c : s.colliders) {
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
        Rigidbody* want = ci.body;
        if (structure || moved || !ci.placed) {
            want = c->attachedBody();
            if (want && (!want->impl() || want->impl()->world != this)) want = nullptr;
        }
        if (ci.placed && !ci.dirty && want == ci.body) continue;

        unplace(s.world, ci);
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
        ci.placed = true;
        ci.dirty = false;
        if (want && !trigger) {
            want->impl()->compoundDirty = true;
            if (want->impl()->inBullet) removeBodyFromBullet(s.world, *want->impl());
            continue;
        }
        if (!ci.own) {
            btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, ci.shape.get());
            ci.own = std::make_unique<btRigidBody>(info);
            ci.own->setUserIndex(kColliderObject);
            ci.own->setUserPointer(&ci);
        } else {
            ci.own->setCollisionShape(ci.shape.get());
        }
        btTransform t = colliderFrame(*c);
        ci.own->setWorldTransform(t);
        ci.own->setInterpolationWorldTransform(t);
        ci.own->setLinearVelocity(btVector3(0, 0, 0));
        ci.own->setAngularVelocity(btVector3(0, 0, 0));
        addOwn(s.world, ci);
        ci.seenRevision = rev;
    }

    // Bodies: rebuild the compounds that changed.
    for (Rigidbody* rb : s.bodies) {
        auto& bi = *rb->impl();
        if (!bi.compoundDirty) continue;
        // Back from inactive, or made dynamic again: the kept velocity; otherwise Bullet's.
        bool restore = bi.restoreVelocity || (bi.appliedKinematic && !rb->kinematic());
        bi.restoreVelocity = false;
        if (!bi.compound) bi.compound = std::make_unique<btCompoundShape>(false);
        if (!bi.body) {
            btRigidBody::btRigidBodyConstructionInfo info(rb->mass(), nullptr, &s.empty);
            bi.body = std::make_unique<btRigidBody>(info);
            bi.body->setUserIndex(kBodyObject);
            bi.body->setUserPointer(&bi);
        }
        removeBodyFromBullet(s.world, bi);
        btTransform frame = bodyFrame(*rb);
        btTransform inv = frame.inverse();
        for (Collider* c : s.colliders) {
            auto& ci = *c->impl();
            if (ci.body != rb || ci.appliedTrigger || !ci.shape || !ci.placed) continue;
            ci.childIndex = int(bi.solids.size());
            bi.solids.push_back(c);
            bi.compound->addChildShape(inv * colliderFrame(*c), ci.shape.get());
            ci.seenRevision = c->object().transformRevision();
        }
        btRigidBody& body = *bi.body;
        body.setCollisionShape(bi.solids.empty() ? static_cast<btCollisionShape*>(&s.empty) : bi.compound.get());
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
                body.setLinearVelocity(bt(rb->velocity_));
                body.setAngularVelocity(bt(rb->angular_));
            }
        }
        body.updateInertiaTensor();
        body.setDamping(rb->linearDamping, rb->angularDamping);
        body.setWorldTransform(frame);
        body.setInterpolationWorldTransform(frame);
        body.forceActivationState(DISABLE_DEACTIVATION);
        s.world.addRigidBody(&body, kGroupBody, bi.solids.empty() ? 0 : kMaskBody);
        body.forceActivationState(DISABLE_DEACTIVATION);
        if (!rb->kinematic()) {
            body.setGravity(s.world.getGravity());
            if (bi.pendingForce != Vec3(0.0f)) body.applyCentralForce(bt(bi.pendingForce));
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

    // Transforms written by code since the last look.
    for (Rigidbody* rb : s.bodies) {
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
            s.world.updateSingleAabb(bi.body.get());
        }
    }
    for (Collider* c : s.colliders) {
        auto& ci = *c->impl();
        if (!ci.own || !ci.inBullet) continue;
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
        uint64_t stamp = s.step + 1;
        if (ci.lastMoveStep && ci.lastMoveStep + 1 >= stamp) {
            s.world.removeRigidBody(ci.own.get());
            ci.ownKinematic = true;
            ci.own->setWorldTransform(t);
            addOwn(s.world, ci);
        } else {
            ci.own->setWorldTransform(t);
            ci.own->setInterpolationWorldTransform(t);
            s.world.updateSingleAabb(ci.own.get());
        }
        ci.lastMoveStep = stamp;
    }
}

// ---- step ----

void PhysicsWorld::fixedStep(double dt) {
    auto& s = *s_;
    sync();
    s.world.stepSimulation(btScalar(dt), 0);
    ++s.step;

    // Body poses back to their objects; those writes are not code moves.
    for (Rigidbody* rb : s.bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet || bi.appliedKinematic) continue;
        btTransform t = bi.body->getWorldTransform() *
                        btTransform(btQuaternion::getIdentity(), bt(-rb->centerOfMassOffset));
        SceneObject& o = rb->object();
        o.setRotation(quat(t.getRotation()));
        o.setPosition(vec(t.getOrigin()));
    }
    for (Rigidbody* rb : s.bodies) {
        auto& bi = *rb->impl();
        if (!bi.inBullet) continue;
        bi.seenRevision = rb->object().transformRevision();
        for (Collider* c : bi.solids) c->impl()->seenRevision = c->object().transformRevision();
    }
    for (Collider* c : s.colliders) {
        auto& ci = *c->impl();
        if (!ci.own || !ci.inBullet || !ci.body) continue;
        ci.own->setWorldTransform(colliderFrame(*c));
        ci.seenRevision = c->object().transformRevision();
    }

    // Closest distance of every collider pair that Bullet keeps a manifold for.
    s.entries.clear();
    int nm = s.dispatcher.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int p = 0; p < np; ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            Collider* c0 = colliderAt(o0, pt.m_index0);
            Collider* c1 = colliderAt(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            uint32_t a = c0->impl()->serial, b = c1->impl()->serial;
            if (a > b) {
                std::swap(a, b);
                std::swap(c0, c1);
            }
            s.entries.push_back({a, b, c0, c1, pt.getDistance()});
        }
    }
    std::sort(s.entries.begin(), s.entries.end(), [](const State::Entry& x, const State::Entry& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    });

    // Touching pairs now, against those of the last step.
    for (auto& k : s.keys) k.prev = k.count;
    s.nextPairs.clear();
    size_t i = 0, j = 0;
    auto less = [](uint32_t a1, uint32_t b1, uint32_t a2, uint32_t b2) { return a1 != a2 ? a1 < a2 : b1 < b2; };
    while (i < s.pairs.size() || j < s.entries.size()) {
        bool haveOld = i < s.pairs.size(), haveNew = j < s.entries.size();
        if (haveOld && (!haveNew || less(s.pairs[i].a, s.pairs[i].b, s.entries[j].a, s.entries[j].b))) {
            State::PairState& old = s.pairs[i++];
            if (closestDistance(s.world, old.ca, old.cb, kRelease) <= kRelease) s.nextPairs.push_back(old);
            else s.endPair(old, false);
            continue;
        }
        const State::Entry& e = s.entries[j];
        float d = e.dist;
        size_t k = j + 1;
        while (k < s.entries.size() && s.entries[k].a == e.a && s.entries[k].b == e.b) d = std::min(d, s.entries[k++].dist);
        j = k;
        bool ta = e.ca->impl()->appliedTrigger, tb = e.cb->impl()->appliedTrigger;
        bool valid = !(ta && tb);
        bool trigger = ta || tb;
        if (haveOld && s.pairs[i].a == e.a && s.pairs[i].b == e.b) {
            State::PairState& old = s.pairs[i++];
            if (!valid) {
                s.endPair(old, false);
            } else if (old.trigger != trigger) {
                // Turned into a trigger (or back) while touching.
                s.endPair(old, false);
                if (d <= kRelease) s.beginPair(e.a, e.b, e.ca, e.cb, trigger);
            } else if (d <= kRelease) {
                State::PairState p = old;
                KeyRef fresh[2];
                int nk = State::deriveKeys(e.ca, e.cb, trigger, fresh);
                bool same = nk == p.nk;
                for (int q = 0; same && q < nk; ++q) same = fresh[q] == p.keys[q];
                if (!same) {
                    s.endPair(p, false);
                    s.beginPair(e.a, e.b, e.ca, e.cb, trigger);
                } else {
                    s.nextPairs.push_back(p);
                }
            } else {
                s.endPair(old, false);
            }
        } else if (valid && d <= kTouch) {
            s.beginPair(e.a, e.b, e.ca, e.cb, trigger);
        }
    }
    s.pairs.swap(s.nextPairs);

    // Reports: ends and exits, then begins and enters, then stays; keys are in object order.
    s.reports.clear();
    using K = State::Kind;
    for (auto& k : s.keys)
        if (k.prev > 0 && k.count == 0) s.reports.push_back({k.trigger ? K::TriggerExit : K::ContactEnd, k.recv, k.arg});
    for (auto& k : s.keys)
        if (k.prev == 0 && k.count > 0) s.reports.push_back({k.trigger ? K::TriggerEnter : K::ContactBegin, k.recv, k.arg});
    for (auto& k : s.keys)
        if (k.prev > 0 && k.count > 0 && k.trigger) s.reports.push_back({K::TriggerStay, k.recv, k.arg});
    std::erase_if(s.keys, [](const State::Key& k) { return k.count == 0; });
    for (auto& k : s.keys) k.prev = k.count;

    for (size_t r = 0; r < s.reports.size(); ++r) {
        State::Report rep = s.reports[r];
        for (size_t c = 0;; ++c) {
            // An object switched off or destroyed by an earlier report hears nothing more.
            if (!rep.recv->activeInHierarchy() || rep.recv->destroyed()) break;
            if (!rep.arg->activeInHierarchy() || rep.arg->destroyed()) break;
            auto& comps = rep.recv->components();
            if (c >= comps.size()) break;
            Component* comp = comps[c].get();
            if (!comp->enabled()) continue;
            switch (rep.kind) {
                case K::ContactBegin: comp->contactBegin(*rep.arg); break;
                case K::ContactEnd: comp->contactEnd(*rep.arg); break;
                case K::TriggerEnter: comp->triggerEnter(*rep.arg); break;
                case K::TriggerStay: comp->triggerStay(*rep.arg); break;
                case K::TriggerExit: comp->triggerExit(*rep.arg); break;
            }
        }
    }
}

// ---- queries ----

std::optional<Physics::RayHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                     uint32_t layerMask) {
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance)) return std::nullopt;
    sync();
    Vec3 dir = direction / len;
    btVector3 from = bt(origin), to = bt(origin + dir * maxDistance);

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
    h.normal = glm::normalize(vec(cb.normal));
    return h;
}

}  // namespace ts
