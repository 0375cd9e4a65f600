// Sphere casts against the static boxes kept about one place (see Physics::StaticSweeper).
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/PhysicsWorld.h"

namespace ts::Physics {

namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();
// The region reaches this far beyond the cast that made it, so a camera following a car
// makes it again only every few metres.
constexpr float kSlack = 3.0f;
// Casts longer than this go to Bullet: a region that large holds too much to go through.
constexpr float kLongest = 40.0f;

// The first t >= 0 at which the point o + t d (d of unit length) comes within r of e.
float hitBall(Vec3 o, Vec3 d, Vec3 e, float r) {
    const Vec3 oc = o - e;
    const float b = glm::dot(oc, d), c = glm::dot(oc, oc) - r * r;
    const float disc = b * b - c;
    if (disc < 0) return kNone;
    const float t = -b - std::sqrt(disc);
    return t >= 0 ? t : kNone;
}

// The first t >= 0 at which o + t d comes within r of the box's edge along axis k at the
// corner coordinates c (c[k] unused), ends included; the box is |x| <= h.
float hitEdge(Vec3 o, Vec3 d, Vec3 h, float r, int k, Vec3 c) {
    const int i = (k + 1) % 3, j = (k + 2) % 3;
    float best = kNone;
    const float oi = o[i] - c[i], oj = o[j] - c[j];
    const float a = d[i] * d[i] + d[j] * d[j];
    if (a > 1e-12f) {
        const float b = oi * d[i] + oj * d[j], cc = oi * oi + oj * oj - r * r;
        const float disc = b * b - a * cc;
        if (disc >= 0) {
            const float t = (-b - std::sqrt(disc)) / a;
            const float along = o[k] + t * d[k];
            if (t >= 0 && along >= -h[k] && along <= h[k]) best = t;
        }
    }
    Vec3 end = c;
    end[k] = -h[k];
    best = std::min(best, hitBall(o, d, end, r));
    end[k] = h[k];
    return std::min(best, hitBall(o, d, end, r));
}

// The first t in [0, maxT] at which a ball of radius r moving from o along d (unit length)
// meets the box |x| <= h, all in the box's frame; the ball starts clear of the box.
float sweepBox(Vec3 o, Vec3 d, Vec3 h, float r, float maxT) {
    // The ray against the box grown by r: where it enters is the hit on a face.
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        const float lo = -h[i] - r, hi = h[i] + r;
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo || o[i] > hi) return kNone;
            continue;
        }
        const float inv = 1.0f / d[i];
        float a = (lo - o[i]) * inv, b = (hi - o[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return kNone;
    }
    const Vec3 p = o + d * t0;
    int outside = 0, count = 0;
    Vec3 corner{0.0f};
    for (int i = 0; i < 3; ++i) {
        corner[i] = p[i] < 0 ? -h[i] : h[i];
        if (std::abs(p[i]) > h[i]) {
            outside |= 1 << i;
            ++count;
        }
    }
    if (count <= 1) return t0;
    // Beside an edge or a corner of the box: the rounded part there decides.
    float t = kNone;
    if (count == 2) {
        const int k = outside == 3 ? 2 : outside == 5 ? 1 : 0;
        t = hitEdge(o, d, h, r, k, corner);
    } else {
        for (int k = 0; k < 3; ++k) t = std::min(t, hitEdge(o, d, h, r, k, corner));
    }
    return t <= maxT ? t : kNone;
}

}  // namespace

std::optional<RayHit> StaticSweeper::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                uint32_t layerMask) {
    PhysicsWorld* w = PhysicsWorld::current();
    if (!w) return std::nullopt;
    const float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0) || !std::isfinite(maxDistance) || !(radius > 0)) return std::nullopt;
    const float span = maxDistance + radius;
    if (span > kLongest) return w->sphereCast(origin, radius, direction, maxDistance, layerMask);
    w->sync();
    if (w != world_ || w->staticRevision() != revision_ || glm::distance(origin, centre_) + span > reach_) {
        world_ = w;
        centre_ = origin;
        reach_ = span + kSlack;
        otherNear_ = !w->staticBoxesIn(origin - Vec3(reach_), origin + Vec3(reach_), boxes_);
        revision_ = w->staticRevision();
    }
    if (otherNear_) return w->sphereCast(origin, radius, direction, maxDistance, layerMask);

    const Vec3 dir = direction / len;
    const Vec3 end = origin + dir * maxDistance;
    const Vec3 lo = glm::min(origin, end) - Vec3(radius), hi = glm::max(origin, end) + Vec3(radius);
    const Box* hit = nullptr;
    float best = maxDistance;
    Vec3 hitLocal{0.0f};
    for (const Box& b : boxes_) {
        if (b.hi.x < lo.x || b.lo.x > hi.x || b.hi.y < lo.y || b.lo.y > hi.y || b.hi.z < lo.z || b.lo.z > hi.z) continue;
        const int layer = b.object->layer();
        if (layer >= 0 && layer < 32 && !(layerMask & (1u << layer))) continue;
        const Vec3 rel = origin - b.center;
        const Vec3 o{glm::dot(rel, b.axis[0]), glm::dot(rel, b.axis[1]), glm::dot(rel, b.axis[2])};
        const Vec3 d{glm::dot(dir, b.axis[0]), glm::dot(dir, b.axis[1]), glm::dot(dir, b.axis[2])};
        // Starting in touch is Bullet's to answer, as it always did.
        const Vec3 out = glm::max(glm::abs(o) - b.half, Vec3(0.0f));
        if (glm::dot(out, out) < radius * radius) return w->sphereCast(origin, radius, direction, maxDistance, layerMask);
        const float t = sweepBox(o, d, b.half, radius, best);
        if (t < best || (!hit && t <= best)) {
            best = t;
            hit = &b;
            hitLocal = o + d * t;
        }
    }
    if (!hit) return std::nullopt;
    // The touching point: the box's point nearest the ball's centre.
    const Vec3 q = glm::clamp(hitLocal, -hit->half, hit->half);
    const Vec3 point = hit->center + hit->axis[0] * q.x + hit->axis[1] * q.y + hit->axis[2] * q.z;
    const Vec3 centre = origin + dir * best;
    RayHit h;
    h.object = hit->object;
    h.distance = best;
    h.point = point;
    const Vec3 n = centre - point;
    h.normal = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : -dir;
    return h;
}

}  // namespace ts::Physics
