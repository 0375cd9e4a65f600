#include "platform/SceneObject.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_set>

#include "engine/core/Runtime.h"
#include "platform/Component.h"

namespace ts {

namespace {
uint64_t g_revision = 0;   // the last transform revision handed out, run-wide
uint64_t g_hierarchy = 0;  // counts changes of parent, run-wide

struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// The one copy of each tag, never freed (a game has a handful). Looked up before it is
// added: emplace makes its node (and a copy of the text) even when the tag is there.
const std::string& sharedTag(std::string_view tag) {
    static std::mutex guard;
    static std::unordered_set<std::string, TagHash, std::equal_to<>> tags{"Untagged"};
    std::lock_guard<std::mutex> lock(guard);
    if (auto it = tags.find(tag); it != tags.end()) return *it;
    return *tags.emplace(tag).first;
}
const std::string& untagged() {
    static const std::string& t = sharedTag("Untagged");
    return t;
}
}  // namespace

SceneObject::SceneObject(Runtime& rt, std::string name, uint64_t id, int scene)
    : rt_(rt), id_(id), sceneIndex_(scene), revision_(++g_revision), name_(std::move(name)), tag_(&untagged()) {}

void SceneObject::setTag(std::string_view t) {
    if (*tag_ != t) tag_ = &sharedTag(t);
}

SceneObject::~SceneObject() = default;

void SceneObject::setName(std::string n) {
    if (n == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(n);
    rt_.objectRenamed(*this, old);
}

void SceneObject::setLayer(int l) {
    if (layer_ == l) return;
    layer_ = l;
    if (watchers_ && !changeQueued_) rt_.objectChanged(*this);
}

void SceneObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    rt_.objectActivationChanged(*this);
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    ++g_hierarchy;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    }
    touchTransform();
    rt_.objectActivationChanged(*this);
}

uint64_t SceneObject::hierarchyRevision() { return g_hierarchy; }

SceneObject* SceneObject::child(int i) const {
    if (i < 0 || i >= int(children_.size())) return nullptr;
    return children_[size_t(i)];
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto* c : at->children_)
            if (c->name_ == part) { next = c; break; }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    if (!parent_) return name_;
    return parent_->path() + "/" + name_;
}

void SceneObject::touchTransform() { markStale(); }

// Stale below a stale object already: the walk stops there. A fresh revision marks
// each object that turns stale; reading the revision refreshes the object, so every
// later write shows as a new value.
void SceneObject::markStale() {
    if (stale_) return;
    stale_ = true;
    revision_ = ++g_revision;
    if (watchers_ && !changeQueued_) rt_.objectChanged(*this);
    if (!children_.empty()) markChildrenStale();
}

// Apart, so that a childless object's mark (most moves) saves no registers for the walk.
[[gnu::noinline]] void SceneObject::markChildrenStale() {
    for (SceneObject* c : children_) c->markStale();
}

namespace {
// The position column of parent * (translation * basis): the full product's sums,
// (((a0 x + a1 y) + a2 z) + a3), written lane by lane so that no GLM operator is left a
// call when a large batch of files uses up the compiler's inlining budget.
[[gnu::always_inline]] inline Vec4 positionColumn(const Mat4& a, Vec3 p) {
    return {((a[0].x * p.x + a[1].x * p.y) + a[2].x * p.z) + a[3].x,
            ((a[0].y * p.x + a[1].y * p.y) + a[2].y * p.z) + a[3].y,
            ((a[0].z * p.x + a[1].z * p.y) + a[2].z * p.z) + a[3].z,
            ((a[0].w * p.x + a[1].w * p.y) + a[2].w * p.z) + a[3].w};
}
}  // namespace

void SceneObject::refreshWorld() const {
    const uint64_t parentRevision = parent_ ? parent_->transformRevision() : 0;  // the parent is fresh first
    if (!turned_ && basisParent_ == parent_ && basisParentRevision_ == parentRevision) {
        // Moved only: the rotation and scale columns stand; the position column is made
        // as the full product below makes it, term for term.
        world_[3] = parent_ ? positionColumn(parent_->world_, localPos_) : Vec4(localPos_, 1.0f);
        inverseValid_ = false;
        stale_ = false;
        return;
    }
    // Translation * rotation * scale, written out: the rotation's columns scaled, the
    // position as the last column.
    Mat4 m = glm::mat4_cast(localRot_);
    m[0] *= localScale_.x;
    m[1] *= localScale_.y;
    m[2] *= localScale_.z;
    m[3] = Vec4(localPos_, 1.0f);
    if (parent_) {
        world_ = parent_->world_ * m;
        worldRot_ = parent_->worldRot_ * localRot_;
    } else {
        world_ = m;
        worldRot_ = localRot_;
    }
    turned_ = false;
    basisParent_ = parent_;
    basisParentRevision_ = parentRevision;
    basisRevision_ = ++g_revision;
    inverseValid_ = false;
    stale_ = false;
}

const Mat4& SceneObject::refreshInverse() const {
    const Mat4& w = localToWorld();
    if (!inverseValid_) {
        if (!inverse_) inverse_ = std::make_unique<Mat4>();
        *inverse_ = glm::inverse(w);
        inverseValid_ = true;
    }
    return *inverse_;
}

void SceneObject::setLocalRotation(Quat q) {
    localRot_ = glm::normalize(q);
    turned_ = true;
    touchTransform();
}
void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    turned_ = true;
    touchTransform();
}
Vec3 SceneObject::localEulerAngles() const { return eulerFromQuat(localRot_); }
void SceneObject::setLocalEulerAngles(Vec3 d) { setLocalRotation(quatFromEuler(d)); }

void SceneObject::setRotation(Quat world) {
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 SceneObject::eulerAngles() const { return eulerFromQuat(rotation()); }
void SceneObject::setEulerAngles(Vec3 d) { setRotation(quatFromEuler(d)); }
Vec3 SceneObject::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 SceneObject::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 SceneObject::up() const { return rotation() * Vec3(0, 1, 0); }

void SceneObject::attach(std::unique_ptr<Component> c, uint8_t hooks) {
    c->object_ = this;
    c->hooks_ = hooks;
    Component& ref = *c;
    components_.push_back(std::move(c));
    rt_.componentAttached(ref);
}

void SceneObject::surviveLoads() {
    SceneObject* root = this;
    while (root->parent_) root = root->parent_;
    root->surviveLoads_ = true;
}

void SceneObject::setDeferredContent(std::function<void(SceneObject&)> build) {
    deferred_ = build ? std::make_unique<std::function<void(SceneObject&)>>(std::move(build)) : nullptr;
    if (activeInHierarchy_ && deferred_) {
        // Already live: build now, waking what it makes.
        auto b = std::move(deferred_);
        (*b)(*this);
    }
}

}  // namespace ts
