#pragma once
// Scene objects: a named node with a tag, a layer, an active flag, children,
// a transform and components. Objects belong to the runtime; game code holds
// plain pointers, valid until the end of the frame in which the object is destroyed.
#include <cstddef>
#include <cstdint>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/Math.h"
#include "platform/ObjectPool.h"

namespace ts {

class Component;
class Runtime;

// The component as a T, or nullptr: dynamic_cast, remembered per class. The first cast
// from each class of component does the dynamic_cast; later ones find its answer (the
// offset of T in that class, or "not a T") in a small hash table kept per T and thread.
template <class T, class C>
T* componentCast(C* c) {
    if constexpr (std::is_base_of_v<T, C>) {
        return c;
    } else {
        struct Seen {
            const std::type_info* type;
            std::ptrdiff_t offset;  // kNot: not a T
        };
        constexpr std::ptrdiff_t kNot = PTRDIFF_MIN;
        constexpr size_t kSlots = 64, kProbes = 8;  // more classes than fit: plain dynamic_cast
        static thread_local Seen seen[kSlots];
        if (!c) return nullptr;
        const std::type_info* type = &typeid(*c);
        size_t at = (reinterpret_cast<uintptr_t>(type) >> 4) % kSlots;
        for (size_t probe = 0; probe < kProbes; ++probe, at = (at + 1) % kSlots) {
            Seen& e = seen[at];
            if (e.type == type)
                return e.offset == kNot ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
            if (!e.type) {
                T* t = dynamic_cast<T*>(c);
                e = {type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNot};
                return t;
            }
        }
        return dynamic_cast<T*>(c);
    }
}

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();
    TS_POOLED_ALLOCATION

    const std::string& name() const { return name_; }
    void setName(std::string n);
    const std::string& tag() const { return *tag_; }
    void setTag(std::string_view t);
    bool hasTag(std::string_view t) const { return *tag_ == t; }
    int layer() const { return layer_; }
    void setLayer(int l);

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    SceneObject* parent() const { return parent_; }
    // Moves the object under a new parent (nullptr: a root), keeping its world pose
    // when keepWorld is true, its local pose otherwise.
    void setParent(SceneObject* parent, bool keepWorld = false);
    // Changes whenever an object of the run moves under another parent.
    static uint64_t hierarchyRevision();
    int childCount() const { return int(children_.size()); }
    // Child i, or nullptr when i is out of range.
    SceneObject* child(int i) const;
    const std::vector<SceneObject*>& children() const { return children_; }
    int siblingIndex() const;
    // A descendant by a path of names ("Panel/Button"), inactive ones included.
    SceneObject* findChild(std::string_view path) const;
    // Names from the root down, joined with "/".
    std::string path() const;

    // Transform. Rotations are quaternions; Euler helpers take degrees.
    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) {
        localPos_ = p;
        markStale();
    }
    Quat localRotation() const { return localRot_; }
    void setLocalRotation(Quat q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const;
    void setLocalEulerAngles(Vec3 degrees);
    Vec3 position() const {
        if (!parent_) return localPos_;
        return transformPoint(parent_->localToWorld(), localPos_);
    }
    void setPosition(Vec3 world) { setLocalPosition(parent_ ? transformPoint(parent_->worldToLocal(), world) : world); }
    Quat rotation() const {
        if (stale_) refreshWorld();
        return worldRot_;
    }
    void setRotation(Quat world);
    Vec3 eulerAngles() const;
    void setEulerAngles(Vec3 degrees);
    // World pose, kept between writes: a write marks the object and everything below
    // it stale, and the next read recomputes only the stale part of the parent chain.
    const Mat4& localToWorld() const {
        if (stale_) refreshWorld();
        return world_;
    }
    const Mat4& worldToLocal() const {  // its inverse, kept as well once asked for
        if (!stale_ && inverseValid_) return *inverse_;
        return refreshInverse();
    }
    Vec3 forward() const;  // world +Z
    Vec3 right() const;    // world +X
    Vec3 up() const;       // world +Y
    // Changes whenever the world transform of this object may have changed (its own or
    // any parent's local transform was written); never repeats a value.
    uint64_t transformRevision() const {
        if (stale_) refreshWorld();
        return revision_;
    }
    // The same for the world rotation and scale alone: an object that only moves keeps it.
    uint64_t basisRevision() const {
        if (stale_) refreshWorld();
        return basisRevision_;
    }

    // Components, in the order they were added.
    template <class T, class... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c), T::template hooksOf<T>());
        return ref;
    }
    // The first component of type T on this object, or nullptr.
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get())) return t;
        return nullptr;
    }
    // The first component of type T on this object or below it (depth first).
    template <class T>
    T* getInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->getInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Keeps this root object (and its children) through scene loads.
    void surviveLoads();
    bool survivesLoads() const { return surviveLoads_; }
    bool destroyed() const { return destroyed_; }
    // Build index of the scene the object was made in (-1: none).
    int sceneIndex() const { return sceneIndex_; }
    // Creation order, unique for the run.
    uint64_t id() const { return id_; }
    // Helpers a component makes for its own use (a mirror's cameras) are left out of the
    // object tree that the dump shows, with everything below them.
    bool hiddenInHierarchy() const { return hidden_; }
    void setHiddenInHierarchy(bool on) { hidden_ = on; }

    // Content built the first time the object becomes active in the hierarchy,
    // before any of its components wake. Lets a scene carry many inactive
    // subtrees (courses) at almost no cost.
    void setDeferredContent(std::function<void(SceneObject&)> build);
    bool hasDeferredContent() const { return deferred_ != nullptr; }

private:
    friend class Runtime;
    friend class Component;
    explicit SceneObject(Runtime& rt, std::string name, uint64_t id, int scene);
    void attach(std::unique_ptr<Component> c, uint8_t hooks);
    void touchTransform();
    void markStale();
    void markChildrenStale();
    void refreshWorld() const;
    const Mat4& refreshInverse() const;

    // What the end of frame and the activation walks read of every object comes first.
    Runtime& rt_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<SceneObject*> children_;
    uint64_t id_ = 0;
    int sceneIndex_ = -1;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool surviveLoads_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool freeing_ = false;  // goes at this end of frame
    bool pruning_ = false;  // its children list is being pruned
    bool changeQueued_ = false;  // on the runtime's list of changed objects
    int watchers_ = 0;           // engine systems that want to hear of pose and layer changes
    mutable bool stale_ = true;
    mutable bool inverseValid_ = false;
    mutable bool turned_ = true;  // local rotation or scale written since (see basisParent_)
    uint64_t revision_;
    Vec3 localPos_{0.0f};
    Quat localRot_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    // Cached world pose; stale_ on an object means stale on everything below it.
    mutable Mat4 world_{1.0f};
    mutable Quat worldRot_{1.0f, 0.0f, 0.0f, 0.0f};
    // What the cached rotation and scale part was made from: a refresh after a move alone
    // (same local rotation and scale, same parent, parent unchanged) makes the position only.
    mutable const SceneObject* basisParent_ = nullptr;
    mutable uint64_t basisParentRevision_ = 0;
    mutable uint64_t basisRevision_ = 0;
    // Its inverse, made for the objects asked for one (the parents of objects placed in
    // world space).
    mutable std::unique_ptr<Mat4> inverse_;
    std::string name_;
    // Tags are few and shared: each object points at its tag's one copy.
    const std::string* tag_;
    std::unique_ptr<std::function<void(SceneObject&)>> deferred_;  // rare: most objects have none
};

// Creates an object in the loaded scene (under parent when given). During a scene
// build it wakes with the rest of the scene; otherwise its components wake as they
// are added, when it is active in the hierarchy.
SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
// Marks the object and its children for removal at the end of the frame.
void destroy(SceneObject& obj);
// The first object active in the hierarchy with this name (or name path suffix), or nullptr.
SceneObject* findObject(std::string_view name);
SceneObject* findWithTag(std::string_view tag);
std::vector<SceneObject*> findAllWithTag(std::string_view tag);
// Every live object of the loaded scenes, in creation order.
const std::vector<SceneObject*>& allObjects();

}  // namespace ts
