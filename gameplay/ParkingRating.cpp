#include "gameplay/ParkingRating.h"

#include <array>
#include <cmath>

namespace parking {

namespace {

constexpr float kPi = 3.14159265358979f;

std::array<ts::Vec2, 4> corners(const Rect& r) {
    const float a = r.yaw * kPi / 180;
    // +Z forward, +X right, as a yaw about +Y turns them.
    const ts::Vec2 along{std::sin(a), std::cos(a)}, across{std::cos(a), -std::sin(a)};
    const ts::Vec2 h = r.size * 0.5f;
    return {r.centre + across * h.x + along * h.y, r.centre - across * h.x + along * h.y,
            r.centre - across * h.x - along * h.y, r.centre + across * h.x - along * h.y};
}

float cross(ts::Vec2 a, ts::Vec2 b) { return a.x * b.y - a.y * b.x; }

// An outline being clipped, kept in place (the rating runs in the frame that stops the
// car). A pass keeps m of its n corners and adds one at each change of side, of which
// there are at most 2 * min(m, n - m) even where rounding blurs the sides: at most 4n/3
// corners, so the four grow to at most 10 over the four edges.
struct Outline {
    std::array<ts::Vec2, 10> p;
    size_t n = 0;
    void push(ts::Vec2 v) { p[n++] = v; }
};

float area(const Outline& o) {
    float s = 0;
    for (size_t i = 0; i < o.n; ++i) s += cross(o.p[i], o.p[(i + 1) % o.n]);
    return std::abs(s) * 0.5f;
}

}  // namespace

float insideFraction(const Rect& bay, const Rect& car) {
    const float whole = car.size.x * car.size.y;
    if (!(whole > 0)) return 0;
    // Clip the car's outline by each edge of the bay (both outlines are convex), about the
    // bay's centre so that course coordinates far from the origin keep their precision.
    Rect b0 = bay, c0 = car;
    b0.centre = {0, 0};
    c0.centre = car.centre - bay.centre;
    auto b = corners(b0);
    auto c = corners(c0);
    Outline poly;
    for (const ts::Vec2& v : c) poly.push(v);
    // Orientation of the bay's outline, so "inside" is the same side for every edge.
    const float turn = cross(b[1] - b[0], b[2] - b[1]) >= 0 ? 1.0f : -1.0f;
    for (size_t e = 0; e < 4 && poly.n > 0; ++e) {
        const ts::Vec2 p0 = b[e], p1 = b[(e + 1) % 4];
        auto side = [&](ts::Vec2 q) { return turn * cross(p1 - p0, q - p0); };
        Outline out;
        for (size_t i = 0; i < poly.n; ++i) {
            const ts::Vec2 s = poly.p[i], t = poly.p[(i + 1) % poly.n];
            const float ds = side(s), dt = side(t);
            if (ds >= 0) out.push(s);
            if ((ds >= 0) != (dt >= 0)) out.push(s + (t - s) * (ds / (ds - dt)));
        }
        poly = out;
    }
    if (poly.n < 3) return 0;
    const float f = area(poly) / whole;
    return f > 1 ? 1 : f;
}

float headingError(float bayYaw, float carYaw) {
    if (!std::isfinite(bayYaw) || !std::isfinite(carYaw)) return 90;
    float d = std::fmod(std::abs(carYaw - bayYaw), 180.0f);
    return d > 90 ? 180 - d : d;
}

int rate(const Rect& bay, const Rect& car, float speedKmh) {
    const float inside = insideFraction(bay, car);
    const float angle = headingError(bay.yaw, car.yaw);
    const float speed = std::abs(speedKmh);
    if (!std::isfinite(speed)) return 1;
    if (inside >= kThreeStarInside * kWholeSlack && angle <= kThreeStarDegrees && speed <= kThreeStarKmh) return 3;
    if (inside >= kTwoStarInside && angle <= kTwoStarDegrees && speed <= kTwoStarKmh) return 2;
    return 1;
}

}  // namespace parking
