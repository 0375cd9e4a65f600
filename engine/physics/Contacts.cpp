/*
 * Turns the contact points Bullet holds after a step into contact and trigger calls on components.
 * Points become entries sorted by collider serial, which are merged with the equally sorted pairs
 * of the last step; each pair adds to counters on sorted keys, and the change in a counter decides
 * the report. Sorting by serials and object ids keeps the order of reports independent of Bullet's
 * manifold order and of memory addresses. The update has to run before delivery, and forgetting a
 * collider or object alters pairs and keys but not reports already collected.
 */
#include "engine/physics/Contacts.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace ts {

namespace {

bool keyLess(uint64_t ra, uint64_t aa, bool ta, uint64_t rb, uint64_t ab, bool tb) {
    if (ra != rb) return ra < rb;
    if (aa != ab) return aa < ab;
    return ta < tb;
}

// Closest distance between two colliders, up to `limit` (larger: farther or unknown).
// Bullet drops the manifold of compound children as soon as their boxes part, so a
// touching pair without points is measured here.
float closestDistance(btCollisionWorld& w, Collider* ca, Collider* cb, float limit) {
    btCollisionObject* oa = bulletObjectOf(ca);
    btCollisionObject* ob = bulletObjectOf(cb);
    // Twice the limit stands for out of reach: the caller keeps a pair at up to the limit, so a
    // collider that is not in Bullet ends its pair.
    if (!oa || !ob) return limit * 2;
    struct Callback : btCollisionWorld::ContactResultCallback {
        Collider* a;
        Collider* b;
        float best;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            Collider* c0 = colliderAt(w0->getCollisionObject(), i0);
            Collider* c1 = colliderAt(w1->getCollisionObject(), i1);
            // The test covers whole Bullet objects, so points from other children of a compound
            // must be ignored. Bullet may hand over the two sides in either order.
            if ((c0 == a && c1 == b) || (c0 == b && c1 == a)) best = std::min(best, float(cp.getDistance()));
            return 0;
        }
    } cb_;
    cb_.a = ca;
    cb_.b = cb;
    cb_.best = limit * 2;
    // Lets Bullet report points of shapes that are still apart, up to this gap.
    cb_.m_closestDistanceThreshold = limit;
    w.contactPairTest(oa, ob, cb_);
    return cb_.best;
}

}  // namespace

Contacts::Contacts() {
    entries_.reserve(256);
    pairs_.reserve(64);
    nextPairs_.reserve(64);
    keys_.reserve(64);
    reports_.reserve(64);
}

void Contacts::update(btCollisionWorld& world, btCollisionDispatcher& dispatcher) {
    gather(dispatcher);
    match(world);
    collect();
}

// ---- report keys ----

Contacts::Key* Contacts::findKey(const KeyRef& k) {
    uint64_t r = k.recv->id(), a = k.arg->id();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k, [&](const Key& x, const KeyRef&) {
        return keyLess(x.recvId, x.argId, x.trigger, r, a, k.trigger);
    });
    if (it != keys_.end() && it->recvId == r && it->argId == a && it->trigger == k.trigger) return &*it;
    return nullptr;
}

void Contacts::incKey(const KeyRef& k) {
    if (Key* f = findKey(k)) {
        // Two colliders of one body on the same object share a key with count 2, so the receiver
        // hears one begin, and one end when both have left.
        ++f->count;
        return;
    }
    uint64_t r = k.recv->id(), a = k.arg->id();
    auto it = std::lower_bound(keys_.begin(), keys_.end(), k, [&](const Key& x, const KeyRef&) {
        return keyLess(x.recvId, x.argId, x.trigger, r, a, k.trigger);
    });
    keys_.insert(it, Key{r, a, k.trigger, k.recv, k.arg, 1, 0});
}

// silent: the pair leaves without a report (its collider left the world).
void Contacts::decKey(const KeyRef& k, bool silent) {
    Key* f = findKey(k);
    // The key may already be gone, as forgetObject erases keys without looking at the pairs.
    if (!f) return;
    if (f->count > 0) --f->count;
    if (silent) {
        // Lowering both numbers hides the change from collect: 1 and 1 become 0 and 0 and the key
        // goes without an end, while 2 and 2 become 1 and 1 and the contact goes on. A reported
        // removal leaves the key at count 0 for collect to find.
        if (f->prev > 0) --f->prev;
        if (f->count == 0 && f->prev == 0) keys_.erase(keys_.begin() + (f - keys_.data()));
    }
}

// The objects that hear about a touching collider pair.
int Contacts::deriveKeys(Collider* ca, Collider* cb, bool trigger, KeyRef out[2]) {
    int n = 0;
    Rigidbody* ba = ca->impl()->body;
    Rigidbody* bb = cb->impl()->body;
    // Between solids only bodies hear, so two colliders without a body yield no key. A body
    // against a plain wall yields one: the body's object receives, the wall is the argument.
    if (!trigger) {
        if (ba) out[n++] = {&ba->object(), bb ? &bb->object() : &cb->object(), false};
        if (bb) out[n++] = {&bb->object(), ba ? &ba->object() : &ca->object(), false};
        return n;
    }
    // Exactly one of the two is a trigger here, since match refuses pairs of two triggers. The
    // trigger's object hears in every case, the other side only if it has a different body.
    Collider* t = ca->impl()->appliedTrigger ? ca : cb;
    Collider* solid = t == ca ? cb : ca;
    Rigidbody* bt = t->impl()->body;
    Rigidbody* bs = solid->impl()->body;
    if (bs && bs != bt) out[n++] = {&bs->object(), &t->object(), true};
    out[n++] = {&t->object(), &solid->object(), true};
    return n;
}

void Contacts::beginPair(uint32_t a, uint32_t b, Collider* ca, Collider* cb, bool trigger) {
    Pair p{a, b, ca, cb, trigger, 0, {}};
    // The keys are stored in the pair so that endPair takes back exactly what was counted, even if
    // the colliders' bodies have changed by then.
    p.nk = deriveKeys(ca, cb, trigger, p.keys);
    for (int i = 0; i < p.nk; ++i) incKey(p.keys[i]);
    nextPairs_.push_back(p);
}

void Contacts::endPair(const Pair& p, bool silent) {
    for (int i = 0; i < p.nk; ++i) decKey(p.keys[i], silent);
}

void Contacts::forgetCollider(uint32_t id) {
    // Keeps the remaining pairs in order, which the merge in match relies on.
    auto it = std::remove_if(pairs_.begin(), pairs_.end(), [&](const Pair& p) {
        if (p.a != id && p.b != id) return false;
        endPair(p, true);
        return true;
    });
    pairs_.erase(it, pairs_.end());
}

void Contacts::forgetObject(const SceneObject& obj) {
    std::erase_if(keys_, [&](const Key& k) { return k.recv == &obj || k.arg == &obj; });
}

// ---- after a step ----

// Closest distance of every collider pair that Bullet keeps a manifold for.
void Contacts::gather(btCollisionDispatcher& dispatcher) {
    entries_.clear();
    int nm = dispatcher.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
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
            // Gives a pair one identity whichever way Bullet lists it: serials 7 and 3 become 3
            // and 7, with the pointers swapped along.
            if (a > b) {
                std::swap(a, b);
                std::swap(c0, c1);
            }
            entries_.push_back({a, b, c0, c1, pt.getDistance()});
        }
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& x, const Entry& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
}

// Touching pairs now, against those of the last step: both lists are in pair order.
void Contacts::match(btCollisionWorld& world) {
    constexpr float kTouch = PhysicsWorld::kTouch, kRelease = PhysicsWorld::kRelease;
    // The counts before this step's changes; collect compares against them.
    for (auto& k : keys_) k.prev = k.count;
    nextPairs_.clear();
    size_t i = 0, j = 0;
    auto less = [](uint32_t a1, uint32_t b1, uint32_t a2, uint32_t b2) { return a1 != a2 ? a1 < a2 : b1 < b2; };
    while (i < pairs_.size() || j < entries_.size()) {
        bool haveOld = i < pairs_.size(), haveNew = j < entries_.size();
        // With old pairs (1,2), (3,5) and entries (3,5), (4,6), the first is measured afresh, the
        // second is matched and the third is new.
        if (haveOld && (!haveNew || less(pairs_[i].a, pairs_[i].b, entries_[j].a, entries_[j].b))) {
            // No manifold points any more: still touching only while within reach.
            Pair& old = pairs_[i++];
            if (closestDistance(world, old.ca, old.cb, kRelease) <= kRelease) nextPairs_.push_back(old);
            else endPair(old, false);
            continue;
        }
        const Entry& e = entries_[j];
        float d = e.dist;
        // A pair has one entry per contact point; the closest counts, so 0.02 and -0.01 give
        // -0.01.
        size_t k = j + 1;
        while (k < entries_.size() && entries_[k].a == e.a && entries_[k].b == e.b) d = std::min(d, entries_[k++].dist);
        j = k;
        bool ta = e.ca->impl()->appliedTrigger, tb = e.cb->impl()->appliedTrigger;
        bool valid = !(ta && tb);
        bool trigger = ta || tb;
        if (haveOld && pairs_[i].a == e.a && pairs_[i].b == e.b) {
            Pair& old = pairs_[i++];
            if (!valid) {
                endPair(old, false);
            } else if (old.trigger != trigger) {
                // Turned into a trigger (or back) while touching.
                endPair(old, false);
                // Measured against the release distance, because the two were already touching.
                if (d <= kRelease) beginPair(e.a, e.b, e.ca, e.cb, trigger);
            } else if (d <= kRelease) {
                Pair p = old;
                KeyRef fresh[2];
                // A body may have been added or removed above a collider that kept touching, which
                // changes who hears of the pair.
                int nk = deriveKeys(e.ca, e.cb, trigger, fresh);
                bool same = nk == p.nk;
                for (int q = 0; same && q < nk; ++q) same = fresh[q] == p.keys[q];
                if (!same) {
                    // A key present both before and after goes from count 1 to 0 and back to 1, so
                    // it reports neither an end nor a begin.
                    endPair(p, false);
                    beginPair(e.a, e.b, e.ca, e.cb, trigger);
                } else {
                    nextPairs_.push_back(p);
                }
            } else {
                endPair(old, false);
            }
        } else if (valid && d <= kTouch) {
            beginPair(e.a, e.b, e.ca, e.cb, trigger);
        }
    }
    pairs_.swap(nextPairs_);
}

// Reports: ends and exits, then begins and enters, then stays; keys are in object order.
void Contacts::collect() {
    reports_.clear();
    using K = Kind;
    // Previous 1 and count 0 is an end, 0 and 1 a begin; 2 and 1 is still touching and yields at
    // most a trigger stay.
    for (auto& k : keys_)
        if (k.prev > 0 && k.count == 0) reports_.push_back({k.trigger ? K::TriggerExit : K::ContactEnd, k.recv, k.arg});
    for (auto& k : keys_)
        if (k.prev == 0 && k.count > 0) reports_.push_back({k.trigger ? K::TriggerEnter : K::ContactBegin, k.recv, k.arg});
    for (auto& k : keys_)
        if (k.prev > 0 && k.count > 0 && k.trigger) reports_.push_back({K::TriggerStay, k.recv, k.arg});
    // Keys at zero had to survive until their end was reported.
    std::erase_if(keys_, [](const Key& k) { return k.count == 0; });
    for (auto& k : keys_) k.prev = k.count;
}

void Contacts::deliver() {
    for (size_t r = 0; r < reports_.size(); ++r) {
        Report rep = reports_[r];
        for (size_t c = 0;; ++c) {
            // An object switched off or destroyed by an earlier report hears nothing more.
            if (!rep.recv->activeInHierarchy() || rep.recv->destroyed()) break;
            if (!rep.arg->activeInHierarchy() || rep.arg->destroyed()) break;
            // Fetched and indexed anew for each call, because a callback may add or remove
            // components and so invalidate an iterator.
            auto& comps = rep.recv->components();
            if (c >= comps.size()) break;
            Component* comp = comps[c].get();
            if (!comp->enabled()) continue;
            switch (rep.kind) {
                case Kind::ContactBegin: comp->contactBegin(*rep.arg); break;
                case Kind::ContactEnd: comp->contactEnd(*rep.arg); break;
                case Kind::TriggerEnter: comp->triggerEnter(*rep.arg); break;
                case Kind::TriggerStay: comp->triggerStay(*rep.arg); break;
                case Kind::TriggerExit: comp->triggerExit(*rep.arg); break;
            }
        }
    }
}

}  // namespace ts
