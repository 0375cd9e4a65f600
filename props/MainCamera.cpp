#include "props/MainCamera.h"

#include "platform/Widgets.h"

using namespace ts;

namespace {
// Scene order: the object made first, then the component added first.
bool before(const Camera& a, const Camera& b) {
    if (&a.object() != &b.object()) return a.object().id() < b.object().id();
    for (auto& c : a.object().components()) {
        if (c.get() == &a) return true;
        if (c.get() == &b) return false;
    }
    return false;
}
}  // namespace

Camera* mainCamera() {
    // The first tagged camera in scene order, else of the screen cameras the one of the
    // greatest depth, the last in scene order among equals.
    Camera* tagged = nullptr;
    Camera* seen = nullptr;
    for (Camera* c : Camera::live()) {
        const SceneObject& o = c->object();
        if (!c->enabled() || !o.activeInHierarchy() || o.destroyed()) continue;
        if (o.hasTag("MainCamera")) {
            if (!tagged || before(*c, *tagged)) tagged = c;
        } else if (!c->target && (!seen || c->depth > seen->depth || (c->depth == seen->depth && before(*seen, *c)))) {
            seen = c;
        }
    }
    return tagged ? tagged : seen;
}

Vec2 toViewport(Vec2 p) { return {p.x / kCanvasWidth, p.y / kCanvasHeight}; }

ViewRay rayThrough(const Camera& cam, Vec2 canvasPoint) {
    const Vec2 v = toViewport(canvasPoint);
    const Mat4 inv = glm::inverse(cam.projectionMatrix(kCanvasWidth / kCanvasHeight) * cam.worldToCameraMatrix());
    auto at = [&](float z) {
        Vec4 w = inv * Vec4(v.x * 2 - 1, v.y * 2 - 1, z, 1);
        return Vec3(w) / w.w;
    };
    const Vec3 a = at(-1), b = at(1);
    return {a, glm::normalize(b - a)};
}
