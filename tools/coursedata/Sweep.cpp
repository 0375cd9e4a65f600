#include "tools/coursedata/Sweep.h"

#include <algorithm>
#include <cmath>

#include "tools/coursedata/CourseCheck.h"

namespace ts::content {

namespace {

using glm::vec2;

bool separatedOn(vec2 axis, const Box2& a, const Box2& b) {
    auto extent = [&](const Box2& x, float& lo, float& hi) {
        lo = 1e30f;
        hi = -1e30f;
        for (vec2 p : x.corners()) {
            float d = glm::dot(p, axis);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    };
    float alo, ahi, blo, bhi;
    extent(a, alo, ahi);
    extent(b, blo, bhi);
    return ahi < blo || bhi < alo;
}

float pointSegment(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-12f), 0.0f, 1.0f);
    return glm::distance(p, a + ab * t);
}

}  // namespace

Box2 Box2::of(glm::vec2 centre, glm::vec2 size, float yawDeg, float y0, float y1) {
    float a = glm::radians(yawDeg);
    Box2 b;
    b.c = centre;
    // Yaw turns +Z towards +X: local x maps to (cos, -sin), local z to (sin, cos).
    b.u = {std::cos(a), -std::sin(a)};
    b.v = {std::sin(a), std::cos(a)};
    b.hu = size.x * 0.5f;
    b.hv = size.y * 0.5f;
    b.y0 = y0;
    b.y1 = y1;
    return b;
}

Box2 carBox(vec2 at, vec2 fwd, float back, float front, float half) {
    Box2 b;
    b.v = fwd;
    b.u = {fwd.y, -fwd.x};
    b.c = at + fwd * ((front - back) * 0.5f);
    b.hv = (front + back) * 0.5f;
    b.hu = half;
    b.y0 = 0;
    b.y1 = 2;
    return b;
}

bool overlaps(const Box2& a, const Box2& b) {
    for (vec2 axis : {a.u, a.v, b.u, b.v})
        if (separatedOn(axis, a, b)) return false;
    return true;
}

float distance(const Box2& a, const Box2& b) {
    if (overlaps(a, b)) return 0;
    auto ca = a.corners(), cb = b.corners();
    float d = 1e30f;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            d = std::min(d, pointSegment(ca[size_t(i)], cb[size_t(j)], cb[size_t((j + 1) % 4)]));
            d = std::min(d, pointSegment(cb[size_t(i)], ca[size_t(j)], ca[size_t((j + 1) % 4)]));
        }
    return d;
}

PathSweep::PathSweep(glm::vec3 start, const std::vector<PathPoint>& path, const FleetLimits& fleet, const Box2* end) {
    const float L = fleet.length, half = fleet.width * 0.5f;
    // The driver steers the rear axle along the path, and stops when the car's centre
    // reaches a stop point: the axle then stands short of it going forwards and past
    // it going backwards.
    auto isStop = [&](size_t k) {
        return k + 1 >= path.size() || !path[k].waitFor.empty() || path[k].reverse != path[k + 1].reverse;
    };
    vec2 prev(start.x, start.z);
    bool afterStop = true;  // the car sets off from the start pose
    for (size_t k = 0; k < path.size(); ++k) {
        const PathPoint& pt = path[k];
        float len = glm::distance(prev, pt.pos);
        if (len < 1e-4f) continue;
        vec2 dir = (pt.pos - prev) / len;
        vec2 fwd = pt.reverse ? -dir : dir;
        // Where the rear axle is along the leg, as the car's centre goes from 0 to len.
        const float lag = pt.reverse ? 0.3f * L : -0.3f * L;
        float axle0 = afterStop ? lag : 0, axle1 = isStop(k) ? len + lag : len;
        // A sample every 15 cm; a leg longer than any course is sampled more coarsely, never
        // into an overflowing count.
        const int n = int(std::clamp(std::ceil(double(len) / 0.15), 1.0, double(kMaxSamplesPerLeg)));
        for (int i = 0; i <= n; ++i) {
            float u = float(i) / float(n);
            vec2 at = prev + dir * (len * u);
            vec2 axleAt = prev + dir * (axle0 + (axle1 - axle0) * u);
            Sample x{carBox(axleAt, fwd, 0.2f * L, 0.8f * L, half), carBox(at, fwd, 0.5f * L, 0.5f * L, half), at, int(k)};
            if (end && (overlaps(x.axle, *end) || overlaps(x.centre, *end))) {
                endedEarly_ = k + 1 < path.size();
                return;
            }
            samples_.push_back(x);
        }
        afterStop = isStop(k);
        prev = pt.pos;
    }
}

namespace {
float radius(const Box2& b) { return std::sqrt(b.hu * b.hu + b.hv * b.hv); }
}  // namespace

float PathSweep::distanceTo(const Box2& b, float reach) const {
    const float rb = radius(b);
    // Start from the sample nearest the box, so most others are ruled out cheaply.
    float best = 1e30f;
    const Sample* nearest = nullptr;
    float nearestLower = 1e30f;
    for (const Sample& s : samples_) {
        float lower = glm::distance(s.centre.c, b.c) - radius(s.centre) - rb;
        if (lower < nearestLower) {
            nearestLower = lower;
            nearest = &s;
        }
    }
    if (!nearest || nearestLower > reach) return best;
    best = std::min(distance(nearest->axle, b), distance(nearest->centre, b));
    for (const Sample& s : samples_) {
        for (const Box2* car : {&s.axle, &s.centre}) {
            float lower = glm::distance(car->c, b.c) - radius(*car) - rb;
            if (lower >= best) continue;
            best = std::min(best, distance(*car, b));
        }
    }
    return best;
}

bool PathSweep::within(const Sample& s, const Box2& b, float d) {
    const float rb = radius(b);
    for (const Box2* car : {&s.axle, &s.centre})
        if (glm::distance(car->c, b.c) - radius(*car) - rb < d && distance(*car, b) < d) return true;
    return false;
}

}  // namespace ts::content
