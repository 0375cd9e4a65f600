#pragma once
// Components: the behaviour attached to scene objects. The runtime calls the hooks;
// game classes override the ones they need.
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>

#include "platform/CallKey.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

namespace ts {

class Camera;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
    TS_POOLED_ALLOCATION

    SceneObject& object() const { return *object_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool activeAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
    bool woken() const { return woken_; }
    bool started() const { return started_; }
    // A number no other component of the run has (0 until attached to an object).
    uint64_t instanceId() const { return attachSeq_; }

    // Hooks.
    virtual void wake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void contactBegin(SceneObject& /*other*/) {}
    virtual void contactEnd(SceneObject& /*other*/) {}
    virtual void triggerEnter(SceneObject& /*other*/) {}
    virtual void triggerStay(SceneObject& /*other*/) {}
    virtual void triggerExit(SceneObject& /*other*/) {}
    virtual void beforeRender(Camera& /*camera*/) {}

    // Delayed calls: fn runs once after `seconds` of scaled game time. They keep
    // running while the object is inactive and die with it.
    template <class T>
    void invoke(void (T::*fn)(), double seconds) {
        T* self = static_cast<T*>(this);
        scheduleCall(CallKey::of(fn), [self, fn] { (self->*fn)(); }, seconds);
    }
    template <class T>
    void cancelInvoke(void (T::*fn)()) {
        CallKey k = CallKey::of(fn);
        cancelCalls(&k);
    }
    void cancelInvoke() { cancelCalls(nullptr); }
    template <class T>
    bool isInvoking(void (T::*fn)()) const { return hasCall(CallKey::of(fn)); }

    // Routines: the first step runs at once; they stop when the object becomes
    // inactive or is destroyed.
    void startRoutine(Routine r);
    void stopAllRoutines();

    // The first sibling component of type T (on the same object), or nullptr.
    template <class T>
    T* sibling() const { return object_->get<T>(); }

    // The hooks a class overrides: the runtime's update loops visit only those, and only
    // those with a start, update or late-update hook wait in the start queue (for the
    // others there is nothing to run, and they count as started once enabled).
    enum Hooks : uint8_t { kUpdateHook = 1, kLateUpdateHook = 2, kStartHook = 4 };
    static constexpr uint8_t kPerFrameHooks = kUpdateHook | kLateUpdateHook;
    // Not a hook: the class is a physics collider (it declares IsCollider), so the physics
    // world tells an object's colliders from its other components without a cast.
    static constexpr uint8_t kColliderKind = 8;
    template <class T>
    static constexpr uint8_t hooksOf() {
        uint8_t h = 0;
        if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) h |= kUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>) h |= kLateUpdateHook;
        if constexpr (!std::is_same_v<decltype(&T::start), decltype(&Component::start)>) h |= kStartHook;
        if constexpr (requires { typename T::IsCollider; }) h |= kColliderKind;
        return h;
    }
    uint8_t hooks() const { return hooks_; }

private:
    friend class Runtime;
    friend class SceneObject;
    void scheduleCall(CallKey key, std::function<void()> fn, double seconds);
    void cancelCalls(const CallKey* key);
    bool hasCall(const CallKey& key) const;

    SceneObject* object_ = nullptr;
    uint64_t attachSeq_ = 0;  // run-wide order of attaching
    uint8_t hooks_ = 0;
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool live_ = false;  // enable hook ran and disable hook has not
    bool destroyed_ = false;
    bool marked_ = false;  // to be removed at the end of the frame
};

// Removes a component from its object at the end of the current frame: its disable
// and destroy hooks run then, its delayed calls and routines end with it.
void destroy(Component& c);

// The single component of type T on an object active in the loaded scenes, or nullptr.
template <class T>
T* findComponent() {
    for (SceneObject* o : allObjects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (T* t = o->get<T>()) return t;
    return nullptr;
}

}  // namespace ts
