// Collider shapes in Bullet's terms: boxes, convex hulls and triangle meshes, at the
// collider's world scale.
#include <algorithm>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Internal.h"

namespace ts {

using bullet::toBt;

bool buildShape(Collider& c, Collider::Impl& ci, Vec3 scale, bool forceConvex) {
    ci.shape.reset();
    ci.triangles.reset();
    ci.shapeScale = scale;
    ci.appliedMesh = nullptr;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 half = glm::max(glm::abs(box->size() * scale) * 0.5f, Vec3(0.0005f));
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        float smallest = std::min(half.x, std::min(half.y, half.z));
        shape->setMargin(std::min(0.04f, smallest * 0.5f));
        ci.shape = std::move(shape);
        return true;
    }
    auto* mc = dynamic_cast<MeshCollider*>(&c);
    if (!mc) return false;
    MeshRef mesh = mc->mesh;
    if (!mesh)
        if (auto* mr = c.object().get<MeshRenderer>()) mesh = mr->mesh;
    if (!mesh || mesh->positions.size() < 3) return false;
    ci.appliedMesh = mesh.get();
    ci.appliedConvex = mc->convex;
    if (mc->convex || forceConvex) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (auto& p : mesh->positions) hull->addPoint(toBt(p * scale), false);
        hull->recalcLocalAabb();
        hull->setMargin(0.005f);
        ci.shape = std::move(hull);
        return true;
    }
    auto tris = std::make_unique<btTriangleMesh>();
    auto& P = mesh->positions;
    auto add = [&](uint32_t i, uint32_t j, uint32_t k) {
        if (i >= P.size() || j >= P.size() || k >= P.size()) return;
        tris->addTriangle(toBt(P[i] * scale), toBt(P[j] * scale), toBt(P[k] * scale), true);
    };
    if (!mesh->indices.empty())
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) add(mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]);
    else
        for (uint32_t i = 0; i + 2 < P.size(); i += 3) add(i, i + 1, i + 2);
    if (tris->getNumTriangles() == 0) return false;
    ci.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
    ci.triangles = std::move(tris);
    return true;
}

}  // namespace ts
