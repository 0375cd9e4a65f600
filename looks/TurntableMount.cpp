#include "looks/TurntableMount.h"

#include <algorithm>
#include <memory>

#include "platform/Meshes.h"

namespace {

// The bounds of every mesh below `o` (inactive ones too) in the frame of `frame`.
void boundsIn(const ts::SceneObject& o, const ts::Mat4& toFrame, ts::Vec3& lo, ts::Vec3& hi) {
    for (auto* r : o.getAll<ts::MeshRenderer>()) {
        if (!r->mesh || r->mesh->positions.empty()) continue;
        const ts::Mat4 m = toFrame * o.localToWorld();
        const ts::Vec3 a = r->mesh->boundsMin, b = r->mesh->boundsMax;
        for (int k = 0; k < 8; ++k) {
            ts::Vec3 p(k & 1 ? b.x : a.x, k & 2 ? b.y : a.y, k & 4 ? b.z : a.z);
            ts::Vec3 q = ts::Vec3(m * ts::Vec4(p, 1));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    for (auto* ch : o.children()) boundsIn(*ch, toFrame, lo, hi);
}

}  // namespace

void TurntableMount::update() {
    if (placed_ || !car) return;
    const ts::Mat4 toCar = glm::inverse(car->localToWorld());
    ts::Vec3 lo(1e9f), hi(-1e9f);
    boundsIn(*car, toCar, lo, hi);
    if (lo.x > hi.x) return;  // nothing to measure yet
    placed_ = true;
    // The car's frame is the mount's: no turn between them, so offsets carry over.
    const ts::Vec3 centre = (lo + hi) * 0.5f;
    object().setLocalPosition({-centre.x, discTop - lo.y, -centre.z});
    if (shadow) {
        auto& s = ts::createObject("ContactShadow", car);
        s.setLayer(car->layer());  // seen by whichever cameras see the car
        s.setLocalPosition({centre.x, lo.y + 0.01f, centre.z});
        s.setLocalScale({(hi.x - lo.x) * 1.25f, 1, (hi.z - lo.z) * 1.12f});
        auto& r = s.add<ts::MeshRenderer>();
        r.mesh = std::make_shared<const ts::Mesh>(ts::meshes::plane(ts::Vec2(1.0f)));
        r.castShadows = false;
        r.setSharedMaterial(shadow);
    }
}
