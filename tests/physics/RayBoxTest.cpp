// The wheels' exact ray-box test. Rays like the wheels' (from above, onto a face) give what
// Bullet's general convex ray test gives; that test stops within a centimetre of the
// surface and can be fooled near edges, so other rays are checked by marching along them.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/physics/BulletAccess.h"

using namespace ts;

namespace {

struct BulletHit {
    bool hit = false;
    btScalar fraction = 1;
    btVector3 normal{0, 0, 0};
};

BulletHit bulletRay(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to) {
    btBoxShape shape(half);
    shape.setMargin(std::min(btScalar(0.04), std::min(half.x(), std::min(half.y(), half.z())) * btScalar(0.5)));
    btCollisionObject object;
    object.setCollisionShape(&shape);
    object.setWorldTransform(pose);
    btTransform a, b;
    a.setIdentity();
    a.setOrigin(from);
    b.setIdentity();
    b.setOrigin(to);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(a, b, &object, &shape, pose, cb);
    return {cb.hasHit(), cb.m_closestHitFraction, cb.m_hitNormalWorld};
}

btTransform pose(btVector3 at, btScalar yaw, btScalar pitch = 0) {
    btQuaternion q;
    q.setEulerZYX(0, yaw, pitch);
    return btTransform(q, at);
}

}  // namespace

TEST(RayBox, ExactEntryAndFace) {
    struct Case {
        const char* what;
        btTransform box;
        btVector3 half, from, to;
    };
    const btVector3 ground(40, 0.5f, 40);
    const Case cases[] = {
        {"wheel ray onto the ground", pose({0, -0.5f, 0}, 0), ground, {1, 0.6f, 2}, {1, -0.1f, 2}},
        {"slanted wheel ray", pose({0, -0.5f, 0}, 0), ground, {1, 0.6f, 2}, {1.1f, -0.1f, 2.05f}},
        {"onto a turned yard block", pose({3, 0.2f, 0}, 0.7f), {1, 0.2f, 2}, {3.2f, 1.0f, 0.1f}, {3.2f, -0.1f, 0.1f}},
        {"onto a tilted ramp", pose({0, 0, 0}, 0.3f, 0.2f), {2, 0.3f, 2}, {0.5f, 2, 0.5f}, {0.5f, -2, 0.5f}},
        {"too short", pose({0, -0.5f, 0}, 0), ground, {1, 0.6f, 2}, {1, 0.2f, 2}},
        {"beside the box", pose({0, 0, 0}, 0), {1, 1, 1}, {3, 2, 0}, {3, -2, 0}},
        {"from inside", pose({0, 0, 0}, 0), {1, 1, 1}, {0, 0.5f, 0}, {0, -3, 0}},
        {"through a side face", pose({0, 0.5f, 0}, 0), {0.5f, 0.5f, 0.5f}, {-3, 0.5f, 0}, {3, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BulletHit want = bulletRay(c.box, c.half, c.from, c.to);
        btScalar fraction = 1;
        btVector3 normal;
        bool hit = bullet::rayBox(c.box, c.half, c.from, c.to, fraction, normal);
        ASSERT_EQ(hit, want.hit);
        if (!hit) continue;
        EXPECT_NEAR(fraction * (c.to - c.from).length(), want.fraction * (c.to - c.from).length(), 1e-4f);
        EXPECT_NEAR(normal.dot(want.normal.normalized()), 1.0f, 1e-4f);
    }
    // Random rays at random boxes against a march along the ray: the first sample inside
    // the box is the entry, within a step, and the normal is the face nearest to it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    constexpr int kSteps = 4000;
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        SCOPED_TRACE("ray " + std::to_string(i));
        btVector3 half(0.2f + 2 * std::abs(u(rng)), 0.2f + 2 * std::abs(u(rng)), 0.2f + 2 * std::abs(u(rng)));
        btTransform box = pose({u(rng), u(rng), u(rng)}, 3 * u(rng), 0.5f * u(rng));
        btVector3 from(4 * u(rng), 4 + 2 * u(rng), 4 * u(rng)), to(2 * u(rng), -4, 2 * u(rng));
        const btTransform inv = box.inverse();
        int first = -1;
        for (int k = 0; k <= kSteps && first < 0; ++k) {
            btVector3 p = inv(from.lerp(to, btScalar(k) / kSteps));
            if (std::abs(p.x()) <= half.x() && std::abs(p.y()) <= half.y() && std::abs(p.z()) <= half.z()) first = k;
        }
        if (first == 0) continue;  // starts inside: no hit by rule
        btScalar fraction = 1;
        btVector3 normal;
        bool hit = bullet::rayBox(box, half, from, to, fraction, normal);
        ASSERT_EQ(hit, first > 0);
        if (!hit) continue;
        ++hits;
        EXPECT_NEAR(fraction, btScalar(first) / kSteps, 1.0f / kSteps);
        btVector3 p = inv(from.lerp(to, fraction)), n = box.getBasis().transpose() * normal;
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::abs(std::abs(p[k]) - half[k]) < std::abs(std::abs(p[axis]) - half[axis])) axis = k;
        EXPECT_NEAR(std::abs(n[axis]), 1.0f, 1e-5f);
        EXPECT_GT(n[axis] * p[axis], 0);  // the outward normal of that face
    }
    EXPECT_GT(hits, 100);
}
