// Collider shapes in Bullet's terms: boxes, convex hulls and triangle meshes, at the
// collider's world scale.
#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "engine/physics/BulletMath.h"
#include "engine/physics/Internal.h"

namespace ts {

using bullet::toBt;

namespace {

// A course is mostly boxes of a few sizes (cones, barriers, kerbs): boxes of one size and
// margin share one Bullet shape, so a collider has no shape of its own to make, fetch and
// free. Nothing changes a shape once made. Physics runs on the main thread only.
constexpr int kSharedBox = 0x5b0c;  // the shape's user index; its user pointer is its entry

using BoxKey = std::array<uint32_t, 4>;  // the half extents' and the margin's bits

struct SharedBox {
    BoxKey key{};
    btBoxShape* shape = nullptr;
    size_t users = 0;
};

struct BoxKeyHash {
    size_t operator()(const BoxKey& k) const noexcept {
        uint64_t h = 0xcbf29ce484222325ull;
        for (uint32_t v : k) h = (h ^ v) * 0x100000001b3ull;
        return size_t(h);
    }
};

// Never destroyed: a collider may be freed after the program's statics.
std::unordered_map<BoxKey, SharedBox, BoxKeyHash>& sharedBoxes() {
    static auto* boxes = new std::unordered_map<BoxKey, SharedBox, BoxKeyHash>();
    return *boxes;
}

uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

btCollisionShape* sharedBox(Vec3 half, float margin) {
    const BoxKey key{bitsOf(half.x), bitsOf(half.y), bitsOf(half.z), bitsOf(margin)};
    SharedBox& entry = sharedBoxes()[key];  // elements stay where they are as the map grows
    if (!entry.shape) {
        entry.key = key;
        entry.shape = new btBoxShape(toBt(half));
        entry.shape->setMargin(margin);
        entry.shape->setUserIndex(kSharedBox);
        entry.shape->setUserPointer(&entry);
    }
    ++entry.users;
    return entry.shape;
}

}  // namespace

void ShapeRelease::operator()(btCollisionShape* shape) const noexcept {
    if (shape->getUserIndex() != kSharedBox) {
        delete shape;
        return;
    }
    auto* entry = static_cast<SharedBox*>(shape->getUserPointer());
    if (--entry->users > 0) return;
    delete shape;
    const BoxKey key = entry->key;  // not a reference into the element that goes
    sharedBoxes().erase(key);
}

bool buildShape(Collider& c, Collider::Impl& ci, Vec3 scale, bool forceConvex) {
    ci.shape.reset();
    ci.triangles.reset();
    ci.shapeScale = scale;
    ci.appliedMesh = nullptr;
    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 half = glm::max(glm::abs(box->size() * scale) * 0.5f, Vec3(0.0005f));
        float smallest = std::min(half.x, std::min(half.y, half.z));
        ci.shape.reset(sharedBox(half, std::min(0.04f, smallest * 0.5f)));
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
        ci.shape.reset(hull.release());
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
    ci.shape.reset(new btBvhTriangleMeshShape(tris.get(), true));
    ci.triangles = std::move(tris);
    return true;
}

}  // namespace ts
