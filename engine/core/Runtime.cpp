#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/DeviceFacts.h"
#include "engine/core/NetworkWatch.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Component.h"
#include "platform/Log.h"

namespace ts {

namespace {
Runtime* g_current = nullptr;
constexpr double kDueSlack = 1e-6;  // a call due at T runs once game time reaches T - 1 µs

// Marks a scene or deferred build in progress; the mark goes even when the build throws.
class BuildScope {
public:
    explicit BuildScope(int& depth) : depth_(depth) { ++depth_; }
    ~BuildScope() { --depth_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
private:
    int& depth_;
};
}  // namespace

Runtime::Runtime(DeviceConfig dev) : device(dev) {
    if (g_current) throw std::logic_error("only one runtime may exist at a time");
    g_current = this;
}

Runtime::~Runtime() {
    for (auto* o : list_) o->destroyed_ = true;
    anyDestroyed_ = true;
    marked_ = list_.size();
    removeDestroyed();
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    g_current = nullptr;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}

bool Runtime::exists() { return g_current != nullptr; }

// ---- scenes ----

void Runtime::registerScene(int buildIndex, std::string name, SceneBuilder build) {
    scenes_.push_back({buildIndex, std::move(name), std::move(build)});
}

int Runtime::sceneIndexOf(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.name == name) return s.index;
    return -1;
}

bool Runtime::hasScene(int buildIndex) const {
    for (auto& s : scenes_)
        if (s.index == buildIndex) return true;
    return false;
}

std::string Runtime::currentSceneName() const {
    for (auto& s : scenes_)
        if (s.index == scene_) return s.name;
    return {};
}

void Runtime::requestLoad(int buildIndex, bool background) {
    if (pendingOp_) pendingOp_->replaced = true;
    pendingOp_.reset();
    pendingLoad_ = buildIndex;
    pendingBackground_ = background;
    pendingFrame_ = frame_;
    if (background) {
        pendingOp_ = std::make_shared<LoadOperation>();
        pendingOp_->buildIndex = buildIndex;
    }
}

void Runtime::loadSceneNow(int buildIndex) {
    // A root marked to survive keeps its whole hierarchy, children added later too.
    for (auto* o : list_) {
        SceneObject* root = o;
        while (root->parent_) root = root->parent_;
        if (!root->surviveLoads_) destroy(*o);
    }
    removeDestroyed();
    buildScene(buildIndex);
}

void Runtime::buildScene(int buildIndex) {
    const SceneEntry* entry = nullptr;
    for (auto& s : scenes_)
        if (s.index == buildIndex) entry = &s;
    if (!entry) {
        Log::error("no scene with build index " + std::to_string(buildIndex));
        return;
    }
    scene_ = buildIndex;
    size_t first = list_.size();
    {
        BuildScope building(building_);
        entry->build();
    }
    // Wake and enable every active object of the new scene in creation order.
    for (size_t i = first; i < list_.size(); ++i) {
        SceneObject* o = list_[i];
        if (o->activeInHierarchy_ && !o->destroyed_) wakeAndEnable(*o);
    }
    for (auto* s : systems_) s->sceneLoaded();
}

// ---- objects ----

SceneObject& Runtime::create(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> o(new SceneObject(*this, std::move(name), nextId_++, scene_));
    SceneObject& ref = *o;
    owned_.push_back(std::move(o));
    list_.push_back(&ref);
    if (parent) {
        ref.parent_ = parent;
        parent->children_.push_back(&ref);
        ref.activeInHierarchy_ = parent->activeInHierarchy_;
    } else {
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

void Runtime::destroy(SceneObject& obj) {
    if (obj.destroyed_) return;
    obj.destroyed_ = true;
    anyDestroyed_ = true;
    ++marked_;
    for (auto* c : obj.children_) destroy(*c);
}

SceneObject* Runtime::find(std::string_view name) const {
    const bool isPath = name.find('/') != std::string_view::npos;
    // The object's own name is the path's last part, unless some name holds a '/'.
    const std::string_view own = isPath ? name.substr(name.rfind('/') + 1) : name;
    indexNew();
    if (!own.empty() && !(isPath && slashNames_ > 0)) {
        auto it = byName_.find(std::string(own));
        if (it == byName_.end()) return nullptr;
        for (SceneObject* o : it->second.objects) {
            if (!o->activeInHierarchy_ || o->destroyed_) continue;
            if (!isPath) return o;
            std::string p = o->path();
            if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                (p.size() == name.size() || p[p.size() - name.size() - 1] == '/'))
                return o;
        }
        return nullptr;
    }
    for (auto* o : list_) {
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        if (!isPath) {
            if (o->name_ == name) return o;
        } else {
            std::string p = o->path();
            if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                (p.size() == name.size() || p[p.size() - name.size() - 1] == '/'))
                return o;
        }
    }
    return nullptr;
}

void Runtime::indexNew() const {
    if (list_.empty() || list_.back()->id_ <= indexedUpTo_) return;
    auto from = std::upper_bound(list_.begin(), list_.end(), indexedUpTo_,
                                 [](uint64_t id, const SceneObject* o) { return id < o->id_; });
    for (auto it = from; it != list_.end(); ++it) indexName(**it);
    indexedUpTo_ = list_.back()->id_;
}

void Runtime::indexName(SceneObject& obj) const {
    auto& bucket = byName_[obj.name_].objects;
    // Creation order is id order.
    auto at = std::upper_bound(bucket.begin(), bucket.end(), obj.id_,
                               [](uint64_t id, const SceneObject* o) { return id < o->id_; });
    bucket.insert(at, &obj);
    if (obj.name_.find('/') != std::string::npos) ++slashNames_;
}

void Runtime::objectRenamed(SceneObject& obj, const std::string& oldName) {
    if (obj.freeing_ || obj.id_ > indexedUpTo_) return;  // not in the index yet
    if (auto it = byName_.find(oldName); it != byName_.end()) {
        std::erase(it->second.objects, &obj);
        if (it->second.objects.empty()) byName_.erase(it);
    }
    if (oldName.find('/') != std::string::npos) --slashNames_;
    indexName(obj);
}

SceneObject* Runtime::findTagged(std::string_view tag) const {
    for (auto* o : list_)
        if (o->activeInHierarchy_ && !o->destroyed_ && *o->tag_ == tag) return o;
    return nullptr;
}

std::vector<SceneObject*> Runtime::findAllTagged(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto* o : list_)
        if (o->activeInHierarchy_ && !o->destroyed_ && *o->tag_ == tag) out.push_back(o);
    return out;
}

// ---- watched objects ----

void Runtime::watch(SceneObject& obj, bool on) {
    obj.watchers_ += on ? 1 : -1;
    if (obj.watchers_ < 0) obj.watchers_ = 0;
    // Up to date now, so the next change of pose puts it on the list.
    if (on) obj.transformRevision();
}

void Runtime::takeChanged(std::vector<SceneObject*>& out) {
    out.clear();
    out.swap(changed_);
    for (SceneObject* o : out) {
        o->changeQueued_ = false;
        o->transformRevision();
    }
}

// ---- activation ----

namespace {
// The part of an object the activation walk reads: flags, children, components.
void prefetchObject(const SceneObject* o) {
    const char* p = reinterpret_cast<const char*>(o);
    for (size_t at = 0; at < std::min<size_t>(sizeof(SceneObject), 192); at += 64) __builtin_prefetch(p + at);
}
}  // namespace

void Runtime::collectActivation(SceneObject& obj, bool parentActive, std::vector<SceneObject*>& on,
                                std::vector<SceneObject*>& off) {
    bool now = parentActive && obj.activeSelf_;
    if (now != obj.activeInHierarchy_) {
        obj.activeInHierarchy_ = now;
        (now ? on : off).push_back(&obj);
        if (now && obj.deferred_) {
            auto build = std::move(obj.deferred_);
            BuildScope building(building_);
            (*build)(obj);
        }
    }
    // A course's objects lie all over memory: its children are fetched before the walk
    // reaches them, so their cache misses overlap.
    for (SceneObject* c : obj.children_) prefetchObject(c);
    // Children made by deferred content already carry the right flag.
    for (size_t i = 0; i < obj.children_.size(); ++i) {
        SceneObject* c = obj.children_[i];
        bool before = c->activeInHierarchy_;
        collectActivation(*c, now, on, off);
        if (now && before && c->activeInHierarchy_) {
            // Made active by deferred content: its subtree still needs waking.
            bool listed = std::find(on.begin(), on.end(), c) != on.end();
            if (!listed) {
                std::vector<SceneObject*> stack{c};
                while (!stack.empty()) {
                    SceneObject* s = stack.back();
                    stack.pop_back();
                    if (!s->activeInHierarchy_) continue;
                    on.push_back(s);
                    for (auto* k : s->children_) stack.push_back(k);
                }
            }
        }
    }
}

void Runtime::objectActivationChanged(SceneObject& obj) {
    // The lists of this depth (a hook may switch other objects), kept between calls so a
    // switch costs no allocations once the lists have grown to the largest one seen.
    if (activationLists_.size() <= activationDepth_) {
        activationLists_.push_back(std::make_unique<ActivationLists>());
        activationLists_.back()->on.reserve(1024);
        activationLists_.back()->off.reserve(1024);
    }
    ActivationLists& lists = *activationLists_[activationDepth_];
    struct Leave {
        size_t& depth;
        ActivationLists& lists;
        ~Leave() {
            --depth;
            lists.on.clear();
            lists.off.clear();
        }
    } leave{++activationDepth_, lists};
    std::vector<SceneObject*>& on = lists.on;
    std::vector<SceneObject*>& off = lists.off;
    bool parentActive = obj.parent_ ? obj.parent_->activeInHierarchy_ : true;
    collectActivation(obj, parentActive, on, off);
    liveDirty_ = true;
    if (building_) return;  // the scene build wakes everything at its end
    // The routines of everything that went inactive stop in one pass over the routines
    // (a course holds some 1,500 components and a frame a handful of routines).
    if (!off.empty())
        for (auto& r : routines_)
            if (!r.dead && !r.owner->object_->activeInHierarchy_) r.dead = true;
    // Each object's components are fetched a few objects ahead of their disable hooks.
    constexpr size_t kAhead = 4;
    for (size_t k = 0; k < off.size(); ++k) {
        if (k + 2 * kAhead < off.size()) __builtin_prefetch(off[k + 2 * kAhead]->components_.data());
        if (k + kAhead < off.size())
            for (auto& c : off[k + kAhead]->components_) __builtin_prefetch(c.get());
        if (!off[k]->destroyed_) disableObject(*off[k]);
    }
    std::sort(on.begin(), on.end(), [](auto* a, auto* b) { return a->id_ < b->id_; });
    on.erase(std::unique(on.begin(), on.end()), on.end());
    for (auto* o : on)
        if (o->activeInHierarchy_ && !o->destroyed_) wakeAndEnable(*o);
}

void Runtime::wakeAndEnable(SceneObject& obj) {
    // Index loop: a hook may add components to the same object.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (!obj.activeInHierarchy_ || obj.destroyed_) return;
        if (!c->woken_) {
            c->woken_ = true;
            c->wake();
        }
        if (c->enabled_ && !c->live_ && obj.activeInHierarchy_) {
            c->live_ = true;
            c->onEnable();
            queueStart(*c);
        }
    }
    liveDirty_ = true;
}

void Runtime::disableObject(SceneObject& obj) {
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    }
    liveDirty_ = true;
}

// A component with nothing to run at its start (no start, update or late-update hook)
// counts as started at once; the start step visits only the others, so the first frame
// after building many objects does not walk all their components.
void Runtime::queueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    if (!(c.hooks_ & (Component::kStartHook | Component::kPerFrameHooks))) {
        c.started_ = true;
        return;
    }
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Runtime::componentAttached(Component& c) {
    c.attachSeq_ = ++attachSeq_;
    if (c.hooks_ & Component::kPerFrameHooks) {
        auto later = [](const Component* a, const Component* b) {
            uint64_t ia = a->object_->id_, ib = b->object_->id_;
            return ia != ib ? ia < ib : a->attachSeq_ < b->attachSeq_;
        };
        hooked_.insert(std::upper_bound(hooked_.begin(), hooked_.end(), &c, later), &c);
    }
    liveDirty_ = true;
    if (building_ || !c.object_->activeInHierarchy_) return;
    c.woken_ = true;
    c.wake();
    if (c.enabled_ && c.object_->activeInHierarchy_ && !c.live_) {
        c.live_ = true;
        c.onEnable();
        queueStart(c);
    }
}

void Runtime::componentEnabledChanged(Component& c) {
    liveDirty_ = true;
    if (!c.woken_ || building_) return;
    if (c.enabled_ && !c.live_ && c.object_->activeInHierarchy_) {
        c.live_ = true;
        c.onEnable();
        queueStart(c);
    } else if (!c.enabled_ && c.live_) {
        c.live_ = false;
        c.onDisable();
    }
}

void Runtime::rebuildLive() {
    liveUpdate_.clear();
    liveLate_.clear();
    for (Component* c : hooked_) {
        const SceneObject* o = c->object_;
        if (!o->activeInHierarchy_ || o->destroyed_) continue;
        if (c->hooks_ & Component::kUpdateHook) liveUpdate_.push_back(c);
        if (c->hooks_ & Component::kLateUpdateHook) liveLate_.push_back(c);
    }
    liveDirty_ = false;
}

// Before components are freed: those destroyed, or on destroyed objects, leave the lists.
void Runtime::forgetHooked() {
    std::erase_if(hooked_, [](Component* c) { return c->destroyed_ || c->object_->freeing_; });
    liveUpdate_.clear();
    liveLate_.clear();
    liveDirty_ = true;
}

// ---- frame ----

void Runtime::addSystem(System* s) { systems_.push_back(s); }
void Runtime::removeSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

void Runtime::setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0) return;
    timeScale_ = s;
}

void Runtime::frame(double realDt) {
    if (!pace) return step(realDt, true);
    paced_.clear();
    pace(realDt, paced_);
    if (paced_.empty()) return hold(realDt);
    const std::vector<double> frames = paced_;  // the pace may be changed by a frame
    for (size_t i = 0; i < frames.size(); ++i) step(frames[i], i + 1 == frames.size());
}

void Runtime::runQueue() {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        actions.swap(queue_);
    }
    for (auto& a : actions) a();
}

void Runtime::hold(double realDt) {
    ++frame_;
    unscaledDt_ = realDt;
    dt_ = 0;
    realTime_ += realDt;
    for (auto* s : systems_) s->input();
    runQueue();
    for (auto* s : systems_) s->render();
    for (auto* s : systems_) s->frameEnd();
    endOfFrame();
}

void Runtime::step(double realDt, bool draw) {
    ++frame_;
    unscaledDt_ = realDt;
    dt_ = realDt * double(timeScale_);
    time_ += dt_;
    realTime_ += realDt;

    // 1. input
    for (auto* s : systems_) s->input();
    // 2. main-thread queue
    runQueue();
    // 3. pending starts
    runStarts();
    // 4. physics steps due
    for (auto* s : systems_) s->beforePhysics();
    physicsDebt_ += dt_;
    while (physicsDebt_ + 1e-9 >= Time::fixedStep) {
        physicsDebt_ -= Time::fixedStep;
        for (auto* s : systems_) s->fixedStep(Time::fixedStep);
    }
    // 5. update
    runUpdates(false);
    for (auto* s : systems_) s->afterUpdate();
    // 6. delayed calls, then routines
    runDelayedCalls();
    runRoutines();
    // 7. late update
    runUpdates(true);
    // 8. render
    if (draw)
        for (auto* s : systems_) s->render();
    // 9. end of frame
    for (auto* s : systems_) s->frameEnd();
    endOfFrame();
}

void Runtime::runStarts() {
    if (startQueue_.empty()) return;
    std::vector<Component*> queue;
    queue.swap(startQueue_);
    for (auto* c : queue) {
        if (c->destroyed_ || c->started_) continue;
        if (!c->activeAndEnabled()) {
            c->startQueued_ = false;  // queued again when it is enabled
            continue;
        }
        c->started_ = true;
        c->startQueued_ = false;
        c->start();
    }
}

void Runtime::runUpdates(bool late) {
    if (liveDirty_) rebuildLive();
    std::vector<Component*>& list = late ? liveLate_ : liveUpdate_;
    // Index loop over a list that hooks may invalidate: rebuilt lists are re-walked
    // from the same position, which keeps the order stable.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (c->destroyed_ || !c->started_ || !c->live_ || c->object_->destroyed_) continue;
        if (late) c->lateUpdate(); else c->update();
        if (liveDirty_) {
            rebuildLive();
            auto it = std::find(list.begin(), list.end(), c);
            i = it == list.end() ? i : size_t(it - list.begin());
        }
    }
}

void Runtime::scheduleCall(Component& c, CallKey key, std::function<void()> fn, double seconds) {
    if (!std::isfinite(seconds)) seconds = 0;
    calls_.push_back({&c, key, std::move(fn), time_ + std::max(0.0, seconds), ++seq_});
}

void Runtime::cancelCalls(Component& c, const CallKey* key) {
    for (auto& d : calls_)
        if (d.owner == &c && (!key || d.key == *key)) d.dead = true;
}

bool Runtime::hasCall(const Component& c, const CallKey& key) const {
    for (auto& d : calls_)
        if (!d.dead && d.owner == &c && d.key == key) return true;
    return false;
}

void Runtime::runDelayedCalls() {
    uint64_t horizon = seq_;  // calls scheduled while running wait for a later frame
    for (;;) {
        DelayedCall* next = nullptr;
        for (auto& d : calls_) {
            if (d.dead || d.seq > horizon || d.due > time_ + kDueSlack) continue;
            if (!next || d.due < next->due || (d.due == next->due && d.seq < next->seq)) next = &d;
        }
        if (!next) break;
        next->dead = true;
        auto fn = std::move(next->fn);  // `calls_` may grow inside fn
        fn();
    }
    compactSchedules();
}

void Runtime::startRoutine(Component& c, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    if (!c.object_->activeInHierarchy_) {
        h.destroy();
        Log::warning("routine not started: object " + c.object_->path() + " is inactive");
        return;
    }
    routines_.push_back({&c, h, ++seq_});
    resume(routines_.back());
}

void Runtime::resume(RoutineRec& rec) {
    // `rec` may move when the routine starts another; keep what is needed by value.
    Routine::Handle h = rec.handle;
    uint64_t seq = rec.seq;
    h.promise().waiting = false;
    bool outer = inRoutine_;
    inRoutine_ = true;
    h.resume();
    inRoutine_ = outer;
    for (auto& r : routines_)
        if (r.seq == seq && h.done()) r.dead = true;
}

void Runtime::stopRoutines(Component& c) {
    for (auto& r : routines_)
        if (r.owner == &c) r.dead = true;
}

void Runtime::runRoutines() {
    uint64_t horizon = seq_;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineRec& r = routines_[i];
        if (r.dead || r.seq > horizon) continue;
        auto& p = r.handle.promise();
        if (p.waiting && p.wakeAt > time_ + kDueSlack) continue;
        resume(r);
    }
    compactSchedules();
}

void Runtime::compactSchedules() {
    if (inRoutine_) return;
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](auto& d) { return d.dead; }), calls_.end());
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](RoutineRec& r) {
        if (!r.dead) return false;
        r.handle.destroy();
        return true;
    });
    routines_.erase(it, routines_.end());
}

bool Runtime::captureKeyDown(std::string_view name) {
    if (!keyCapture || name.empty()) return false;
    keyCapture = false;
    capturedKey = std::string(name);
    return true;
}

void Runtime::endOfFrame() {
    navigation.clear();
    removeDestroyedComponents();
    removeDestroyed();
    if (pendingLoad_ >= 0) {
        bool due = !pendingBackground_ || frame_ > pendingFrame_;
        if (pendingOp_) pendingOp_->progress = due ? 1.0f : 0.9f;
        if (due) {
            int index = pendingLoad_;
            auto op = pendingOp_;
            pendingLoad_ = -1;
            pendingOp_.reset();
            loadSceneNow(index);
            if (op) op->done = true;
        }
    }
}

void Runtime::destroyComponent(Component& c) {
    if (c.destroyed_ || c.object_->destroyed_ || c.marked_) return;
    c.marked_ = true;
    dyingComponents_.push_back(&c);
}

void Runtime::removeDestroyedComponents() {
    if (dyingComponents_.empty()) return;
    std::vector<Component*> dying;
    dying.swap(dyingComponents_);
    // Components of objects destroyed meanwhile go with their object.
    std::erase_if(dying, [](Component* c) { return c->object_->destroyed_; });
    for (auto* c : dying)
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
    for (auto* c : dying)
        if (c->woken_) c->onDestroy();
    for (auto* c : dying) c->destroyed_ = true;
    for (auto& d : calls_)
        if (!d.dead && d.owner->destroyed_) d.dead = true;
    for (auto& r : routines_)
        if (!r.dead && r.owner->destroyed_) r.dead = true;
    std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
    compactSchedules();
    forgetHooked();
    for (auto* c : dying) {
        auto& list = c->object_->components_;
        std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
}

// The objects marked so far go, with their hooks; the cost grows with the number that go.
// Objects marked by those hooks stay marked and go at the next end of frame.
void Runtime::removeDestroyed() {
    if (!anyDestroyed_) return;
    anyDestroyed_ = false;
    // The list's memory is the last removal's on this thread, runtimes before this one's
    // included: fresh memory for a list this long would be page faults.
    thread_local std::vector<SceneObject*> kept;
    std::vector<SceneObject*> dying;
    dying.swap(kept);
    dying.clear();
    dying.reserve(marked_);  // one block, not a doubling chain through fresh memory
    marked_ = 0;
    for (auto* o : list_)
        if (o->destroyed_) {
            o->freeing_ = true;
            dying.push_back(o);
        }
    for (auto* s : systems_) s->objectsLeaving(dying);
    for (auto* o : dying)
        for (auto& c : o->components_) {
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
        }
    for (auto* o : dying)
        for (auto& c : o->components_)
            if (c->woken_) c->onDestroy();
    for (auto* s : systems_) s->objectsDestroyed(dying);
    for (auto* o : dying)
        for (auto& c : o->components_) c->destroyed_ = true;
    // Their delayed calls and routines end, in one pass over each list.
    for (auto& d : calls_)
        if (!d.dead && d.owner->destroyed_) d.dead = true;
    for (auto& r : routines_)
        if (!r.dead && r.owner->destroyed_) r.dead = true;
    // Each parent that stays loses its going children in one pass.
    std::vector<SceneObject*> parents;
    for (auto* o : dying)
        if (SceneObject* p = o->parent_; p && !p->freeing_ && !p->pruning_) {
            p->pruning_ = true;
            parents.push_back(p);
        }
    for (auto* p : parents) {
        std::erase_if(p->children_, [](SceneObject* c) { return c->freeing_; });
        p->pruning_ = false;
    }
    std::erase_if(startQueue_, [](Component* c) { return c->destroyed_; });
    compactSchedules();
    std::erase_if(list_, [](SceneObject* o) { return o->freeing_; });
    // Each name's list loses its going objects in one pass.
    ++removals_;
    for (auto* o : dying) {
        if (o->id_ > indexedUpTo_) continue;
        if (o->name_.find('/') != std::string::npos) --slashNames_;
        auto it = byName_.find(o->name_);
        if (it == byName_.end() || it->second.pruned == removals_) continue;
        it->second.pruned = removals_;
        std::erase_if(it->second.objects, [](SceneObject* x) { return x->freeing_; });
        if (it->second.objects.empty()) byName_.erase(it);
    }
    if (!changed_.empty()) std::erase_if(changed_, [](SceneObject* o) { return o->freeing_; });
    forgetHooked();
    std::erase_if(owned_, [](const std::unique_ptr<SceneObject>& o) { return o->freeing_; });
    dying.clear();
    kept.swap(dying);
}

// ---- services ----

void Runtime::post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(action));
}

PreferenceStore& Runtime::prefs() {
    if (!prefs_) prefs_ = std::make_unique<PreferenceStore>();
    return *prefs_;
}

void Runtime::setPrefs(std::unique_ptr<PreferenceStore> store) { prefs_ = std::move(store); }

std::unique_ptr<PreferenceStore> Runtime::swapPrefs(std::unique_ptr<PreferenceStore> store) {
    prefs_.swap(store);
    return store;
}

int Runtime::totalMemoryMB() const { return device.memoryMB >= 0 ? device.memoryMB : os::totalMemoryMB(); }

bool Runtime::networkReachable() const {
    return !device.offline && (!device.askSystemNetwork || systemNetwork().reachable());
}

}  // namespace ts
