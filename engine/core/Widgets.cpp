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

SceneObject* modalOverlay() {
    SceneObject* top = nullptr;
    int topOrder = 0;
    for (SceneObject* o : allObjects()) {
        if (o->parent() || o->destroyed() || !o->activeSelf()) continue;
        auto* ov = o->get<Overlay>();
        if (!ov || !ov->modal || !ov->enabled()) continue;
        if (!top || ov->order >= topOrder) top = o, topOrder = ov->order;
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
