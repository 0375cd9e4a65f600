#include "props/MainCamera.h"

#include "platform/Widgets.h"

using namespace ts;

Camera* mainCamera() {
    Camera* seen = nullptr;
    for (SceneObject* o : allObjects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (Camera* c : o->getAll<Camera>()) {
            if (!c->enabled()) continue;
            if (o->hasTag("MainCamera")) return c;
            if (!c->target && (!seen || c->depth >= seen->depth)) seen = c;
        }
    }
    return seen;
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
