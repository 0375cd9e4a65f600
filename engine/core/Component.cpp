/*
 * Passes a component's enabled state, delayed calls and routines to the runtime of its owning
 * object, which does the bookkeeping; destroy() and WaitSeconds ask Runtime::current() instead.
 */
#include "platform/Component.h"

#include "engine/core/Runtime.h"

namespace ts {

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the runtime is told, so code run by that call already sees the new state.
    enabled_ = on;
    object_->rt_.componentEnabledChanged(*this);
}

void Component::scheduleCall(CallKey key, std::function<void()> fn, double seconds) {
    object_->rt_.scheduleCall(*this, key, std::move(fn), seconds);
}

void Component::cancelCalls(const CallKey* key) { object_->rt_.cancelCalls(*this, key); }

bool Component::hasCall(const CallKey& key) const { return object_->rt_.hasCall(*this, key); }

void Component::startRoutine(Routine r) { object_->rt_.startRoutine(*this, std::move(r)); }

void Component::stopAllRoutines() { object_->rt_.stopRoutines(*this); }

void destroy(Component& c) { Runtime::current().destroyComponent(c); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    h.promise().waiting = true;
    // A negative wait counts as zero, so the wake time never lies before the current time.
    h.promise().wakeAt = Runtime::current().time() + (seconds > 0 ? seconds : 0);
}

}  // namespace ts
