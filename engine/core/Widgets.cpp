#include "platform/Widgets.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/core/PressTap.h"
#include "platform/Rendering.h"

namespace ts {

namespace {
PressTap* g_tap = nullptr;
}  // namespace

PressTap* PressTap::current() { return g_tap; }
void PressTap::set(PressTap* tap) { g_tap = tap; }

namespace {
// Every overlay that exists: the few a scene has, so a look for the modal one (each frame
// and each press) does not walk the objects.
std::vector<Overlay*>& overlays() {
    static auto* all = new std::vector<Overlay*>;  // never freed: an overlay may outlive static teardown
    return *all;
}
}  // namespace

Overlay::Overlay() { overlays().push_back(this); }
Overlay::~Overlay() { std::erase(overlays(), this); }

// The topmost by order; among equals the object made last, as the roots are drawn.
// Only a root's first overlay counts.
SceneObject* modalOverlay() {
    SceneObject* top = nullptr;
    int topOrder = 0;
    for (Overlay* ov : overlays()) {
        if (!ov->modal || !ov->enabled() || ov->instanceId() == 0) continue;  // 0: not on an object yet
        SceneObject* o = &ov->object();
        if (o->parent() || o->destroyed() || !o->activeSelf() || o->get<Overlay>() != ov) continue;
        if (!top || ov->order > topOrder || (ov->order == topOrder && o->id() > top->id())) top = o, topOrder = ov->order;
    }
    return top;
}

bool reachable(const SceneObject& obj) {
    SceneObject* modal = modalOverlay();
    if (!modal) return true;
    for (const SceneObject* a = &obj; a; a = a->parent())
        if (a == modal) return true;
    return false;
}

bool hiddenInHierarchy(const SceneObject& obj) {
    for (const SceneObject* a = &obj; a; a = a->parent())
        if (auto* r = a->get<UiRect>(); r && r->hidden) return true;
    return false;
}

bool Button::press() {
    if (!interactable || !activeAndEnabled() || object().destroyed()) return false;
    if (!reachable(object())) return false;  // a modal overlay takes the input
    if (g_tap && !g_tap->pressing(*this)) return false;
    auto handlers = onClick;  // a handler may change the list
    for (auto& h : handlers) h();
    return true;
}

namespace {
std::unordered_set<const TouchControl*>& touchControls() {
    static std::unordered_set<const TouchControl*> all;
    return all;
}
}  // namespace

TouchControl::TouchControl() { touchControls().insert(this); }
TouchControl::~TouchControl() { touchControls().erase(this); }
bool TouchControl::alive(const TouchControl* c) { return c && touchControls().count(c) > 0; }
bool TouchControl::any(const std::function<bool(const TouchControl&)>& test) {
    for (const TouchControl* c : touchControls())
        if (test(*c)) return true;
    return false;
}

void ScrollBar::setValue(float v) {
    if (!std::isfinite(v)) return;
    v = std::clamp(v, 0.0f, 1.0f);
    if (v == value_) return;
    value_ = v;
    auto handlers = onValueChanged;
    for (auto& h : handlers) h(value_);
}

void Dropdown::setValue(int v) {
    if (v == value_) return;
    if (g_tap && !g_tap->choosing(*this, v)) return;
    value_ = v;
    auto handlers = onValueChanged;
    for (auto& h : handlers) h(*this);
}

MaterialRef MeshRenderer::material() {
    if (!own_) own_ = std::make_shared<Material>(shared_ ? *shared_ : Material{});
    return own_;
}

void Mesh::computeBounds() {
    if (positions.empty()) {
        boundsMin = boundsMax = Vec3(0.0f);
        return;
    }
    boundsMin = boundsMax = positions.front();
    for (auto& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

}  // namespace ts
