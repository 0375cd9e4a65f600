#pragma once
// The contact and trigger bookkeeping of the physics world (see PhysicsWorld.h for
// what is reported to whom and in which order). After each step:
// 1. gather: the closest distance of every collider pair Bullet keeps a manifold for;
// 2. match: the touching pairs now against those of the last step (a pair begins at
//    kTouch and holds until kRelease), each pair counted on the report keys (receiver,
//    argument, trigger) of the objects that hear of it;
// 3. collect: a key whose count left or reached zero is an end/exit or begin/enter, a
//    trigger key held is a stay;
// 4. deliver: the reports to the receivers' components.
#include <cstdint>
#include <vector>

#include "engine/physics/Internal.h"

namespace ts {

class SceneObject;

class Contacts {
public:
    Contacts();

    // Steps 1 to 3, after a Bullet step.
    void update(btCollisionWorld& world, btCollisionDispatcher& dispatcher);
    // Step 4: the reports of the last update, to the components.
    void deliver();

    // A collider leaves the world: its pairs are forgotten without reports.
    void forgetCollider(uint32_t serial);
    // A destroyed object: nothing more is reported to it or about it.
    void forgetObject(const SceneObject& obj);
    bool remembersObjects() const { return !keys_.empty(); }

    size_t touchingPairs() const { return pairs_.size(); }

private:
    struct KeyRef {
        SceneObject* recv = nullptr;
        SceneObject* arg = nullptr;
        bool trigger = false;
        bool operator==(const KeyRef& o) const { return recv == o.recv && arg == o.arg && trigger == o.trigger; }
    };
    struct Pair {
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

    void gather(btCollisionDispatcher& dispatcher);
    void match(btCollisionWorld& world);
    void collect();

    Key* findKey(const KeyRef& k);
    void incKey(const KeyRef& k);
    void decKey(const KeyRef& k, bool silent);
    static int deriveKeys(Collider* ca, Collider* cb, bool trigger, KeyRef out[2]);
    void beginPair(uint32_t a, uint32_t b, Collider* ca, Collider* cb, bool trigger);
    void endPair(const Pair& p, bool silent);

    std::vector<Entry> entries_;
    std::vector<Pair> pairs_, nextPairs_;
    std::vector<Key> keys_;  // in object id order
    std::vector<Report> reports_;
};

}  // namespace ts
