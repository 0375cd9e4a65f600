// The eight vehicles, each its own silhouette on the size of its profile: a lower body
// with wheel arches, bonnet, cabin and boot (or a hatch, a tailgate, a bed), windows,
// bumpers, grille and mirrors, four wheels of tyre and rim, and the lamps the car
// switches (head, brake and reverse). Everything stays inside the car's collider.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/modelgen/Models.h"
#include "tools/modelgen/Shapes.h"
#include "vehicle/VehicleFactory.h"

namespace ts::modelgen {

namespace {

constexpr float kPi = 3.14159265f;
// How far each wheel stands out from its hub: the tyre's outer wall 2 cm inside the body's side.
constexpr float kWheelOutset = 0.06f;

// ---- side profiles: polygons in (z, y), z forward, y up ----

using Poly = std::vector<Vec2>;  // x: z, y: y

float area(const Poly& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Vec2 &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Without repeated points and points on a straight line between their neighbours
// (clipping leaves both), which ear clipping cannot cut.
Poly cleaned(const Poly& in) {
    Poly p;
    for (Vec2 q : in)
        if (p.empty() || glm::distance(p.back(), q) > 1e-4f) p.push_back(q);
    while (p.size() > 1 && glm::distance(p.front(), p.back()) <= 1e-4f) p.pop_back();
    for (bool changed = true; changed && p.size() > 3;) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() > 3; ++i) {
            Vec2 a = p[(i + p.size() - 1) % p.size()], b = p[i], c = p[(i + 1) % p.size()];
            if (std::abs(cross(a, b, c)) < 1e-7f) {
                p.erase(p.begin() + long(i));
                changed = true;
            }
        }
    }
    return p;
}

// Ear clipping of a simple counter-clockwise polygon: index triples.
std::vector<uint32_t> triangulate(const Poly& p) {
    std::vector<uint32_t> out, left(p.size());
    for (size_t i = 0; i < p.size(); ++i) left[i] = uint32_t(i);
    size_t guard = 0;
    while (left.size() > 3 && guard++ < p.size() * p.size()) {
        bool cut = false;
        for (size_t i = 0; i < left.size(); ++i) {
            uint32_t a = left[(i + left.size() - 1) % left.size()], b = left[i], c = left[(i + 1) % left.size()];
            if (cross(p[a], p[b], p[c]) <= 1e-7f) continue;  // reflex or flat
            bool empty = true;
            for (uint32_t k : left) {
                if (k == a || k == b || k == c) continue;
                if (cross(p[a], p[b], p[k]) >= 0 && cross(p[b], p[c], p[k]) >= 0 && cross(p[c], p[a], p[k]) >= 0) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + long(i));
            cut = true;
            break;
        }
        if (!cut) break;
    }
    if (left.size() == 3) out.insert(out.end(), {left[0], left[1], left[2]});
    return out;
}

// Sutherland-Hodgman: the part of `p` on one side of z = v (axis 0) or y = v (axis 1).
Poly clip(const Poly& p, int axis, float v, bool keepAbove) {
    Poly out;
    auto inside = [&](Vec2 q) { return keepAbove ? q[axis] >= v : q[axis] <= v; };
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        bool ia = inside(a), ib = inside(b);
        if (ia) out.push_back(a);
        if (ia != ib) {
            float t = (v - a[axis]) / (b[axis] - a[axis]);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

Poly shrunk(const Poly& p, float by) {
    Vec2 c(0.0f);
    for (Vec2 q : p) c += q;
    c /= float(p.size());
    Poly out;
    for (Vec2 q : p) {
        Vec2 d = q - c;
        float l = glm::length(d);
        out.push_back(l > by ? c + d * ((l - by) / l) : c);
    }
    return out;
}

// ---- meshes ----

void face(Mesh& m, const std::vector<Vec3>& pts, Vec3 outward) {
    // A flat convex polygon as a fan, facing `outward`.
    Vec3 n = glm::cross(pts[1] - pts[0], pts[2] - pts[0]);
    if (glm::length(n) < 1e-9f) n = outward;
    n = glm::normalize(n);
    bool flip = glm::dot(n, outward) < 0;
    if (flip) n = -n;
    uint32_t base = uint32_t(m.positions.size());
    for (Vec3 p : pts) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back({p.z, p.y});
    }
    for (uint32_t i = 1; i + 1 < pts.size(); ++i) {
        if (flip) m.indices.insert(m.indices.end(), {base, base + i + 1, base + i});
        else m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
    }
}

using HalfWidth = std::function<float(float y)>;

// Extrudes a side profile across the car, `hw(y)` each side of the centre line. Faces of
// the edges `liner` picks go to `lining` (wheel wells), the rest to `shell`.
void extrude(Poly p, const HalfWidth& hw, Mesh& shell, Mesh* lining = nullptr,
             const std::function<bool(Vec2, Vec2)>& liner = {}) {
    p = cleaned(p);
    if (p.size() < 3) return;
    if (area(p) < 0) std::reverse(p.begin(), p.end());
    std::vector<uint32_t> tris = triangulate(p);
    for (float side : {1.0f, -1.0f}) {
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            std::vector<Vec3> pts;
            for (int k = 0; k < 3; ++k) {
                Vec2 q = p[tris[t + size_t(k)]];
                pts.push_back({side * hw(q.y), q.y, q.x});
            }
            face(shell, pts, {side, 0, 0});
        }
    }
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        Vec2 d = b - a;
        if (glm::length(d) < 1e-5f) continue;
        Vec3 out = glm::normalize(Vec3(0, -d.x, d.y));  // right of the edge, for a counter-clockwise profile
        Mesh& m = lining && liner && liner(a, b) ? *lining : shell;
        face(m, {{hw(a.y), a.y, a.x}, {hw(b.y), b.y, b.x}, {-hw(b.y), b.y, b.x}, {-hw(a.y), a.y, a.x}}, out);
    }
}

Mesh boxAt(Vec3 centre, Vec3 size) { return placed(meshes::box(size), centre); }

// A tyre: a rounded band about the X axis; a rim: a dished disc with five spokes on
// the side `outside` (+1 right, -1 left), both centred on the hub.
Mesh tyre(float r, float width) {
    Mesh m;
    const int seg = 24;
    // Profile round the axle: (radius, x) from the inner wall over the tread to the outer.
    const std::vector<Vec2> profile = {{r * 0.68f, -width * 0.5f}, {r * 0.93f, -width * 0.5f}, {r, -width * 0.32f},
                                       {r, width * 0.32f},          {r * 0.93f, width * 0.5f},  {r * 0.68f, width * 0.5f}};
    for (size_t k = 0; k + 1 < profile.size(); ++k)
        for (int i = 0; i < seg; ++i) {
            float a0 = 2 * kPi * float(i) / seg, a1 = 2 * kPi * float(i + 1) / seg;
            auto at = [&](Vec2 pr, float a) { return Vec3(pr.y, pr.x * std::sin(a), pr.x * std::cos(a)); };
            Vec3 p0 = at(profile[k], a0), p1 = at(profile[k], a1), p2 = at(profile[k + 1], a1), p3 = at(profile[k + 1], a0);
            Vec3 mid = (p0 + p2) * 0.5f;
            Vec3 outward = glm::normalize(Vec3(mid.x * 0.8f, mid.y, mid.z));
            face(m, {p0, p1, p2, p3}, outward);
        }
    return m;
}

Mesh rim(float r, float width, float outside) {
    Mesh m;
    const int seg = 20;
    float face0 = outside * width * 0.38f;
    float rr = r * 0.68f;
    for (int i = 0; i < seg; ++i) {  // the dish
        float a0 = 2 * kPi * float(i) / seg, a1 = 2 * kPi * float(i + 1) / seg;
        Vec3 c(face0 - outside * 0.04f, 0, 0);
        Vec3 p0(face0, rr * std::sin(a0), rr * std::cos(a0)), p1(face0, rr * std::sin(a1), rr * std::cos(a1));
        face(m, {c, p0, p1}, {outside, 0, 0});
    }
    for (int k = 0; k < 5; ++k) {  // spokes, a little proud of the dish
        float a = 2 * kPi * float(k) / 5;
        Mesh spoke = placed(meshes::box({0.03f, rr * 0.9f, 0.07f}), {face0 + outside * 0.015f, 0, 0});
        Mat4 turn = glm::rotate(Mat4(1.0f), a, Vec3(1, 0, 0)) * glm::translate(Mat4(1.0f), Vec3(0, rr * 0.45f, 0));
        meshes::append(m, meshes::transformed(spoke, turn));
    }
    meshes::append(m, meshes::cylinder(0.06f, 0.05f, 10),
                   glm::translate(Mat4(1.0f), Vec3(face0 + outside * 0.02f, 0, 0)) *
                       glm::rotate(Mat4(1.0f), kPi / 2, Vec3(0, 0, 1)));
    return m;
}

// ---- the cars ----

enum class Style { Hatch, Sedan, Coupe, Estate, Suv, Pickup, Van, Limousine };

struct Outline {
    Poly upper;       // belt line to roof, rear to front
    int wsTop = -1, wsBase = -1;  // windscreen: from upper[wsTop] down to upper[wsBase]
    int rwBase = -1, rwTop = -1;  // rear window: from upper[rwBase] up to upper[rwTop]
    float belt = 0.8f;
    float sideWindowsFrom = -1e9f;  // side glass only ahead of this z (vans)
    float bedFrom = 1e9f;           // a pickup's open bed behind this z
};

// Points of the upper body from the rear of the belt line over the roof to the front.
Outline outline(Style st, float L, float H, float c) {
    const float zr = -L * 0.5f, zf = L * 0.5f;
    Outline o;
    auto belt = [&](float k) { return c + k * (H - c); };
    auto add = [&](float z, float y) { o.upper.push_back({z, y}); return int(o.upper.size() - 1); };
    switch (st) {
    case Style::Hatch:
        o.belt = belt(0.47f);
        add(zr + 0.06f, o.belt);
        o.rwBase = add(zr + 0.04f, o.belt + 0.16f);
        o.rwTop = add(zr + 0.3f, H - 0.03f);
        add(zr + 0.45f, H);
        o.wsTop = add(zf - 1.55f, H);
        o.wsBase = add(zf - 0.98f, o.belt + 0.15f);
        add(zf - 0.1f, o.belt + 0.06f);
        add(zf - 0.04f, o.belt);
        break;
    case Style::Sedan:
    case Style::Limousine: {
        const bool limo = st == Style::Limousine;
        o.belt = belt(0.5f);
        add(zr + 0.05f, o.belt);
        add(zr + 0.03f, o.belt + 0.15f);
        o.rwBase = add(zr + (limo ? 0.62f : 0.55f), o.belt + 0.2f);
        o.rwTop = add(zr + (limo ? 1.3f : 1.2f), H - 0.02f);
        add(zr + (limo ? 1.45f : 1.35f), H);
        o.wsTop = add(zf - (limo ? 1.85f : 1.7f), H);
        o.wsBase = add(zf - (limo ? 1.12f : 1.05f), o.belt + 0.17f);
        add(zf - 0.1f, o.belt + 0.06f);
        add(zf - 0.04f, o.belt);
        break;
    }
    case Style::Coupe:
        o.belt = belt(0.5f);
        add(zr + 0.05f, o.belt);
        add(zr + 0.03f, o.belt + 0.13f);
        o.rwBase = add(zr + 0.42f, o.belt + 0.17f);
        o.rwTop = add(zr + 1.45f, H - 0.02f);
        add(zr + 1.6f, H);
        o.wsTop = add(zf - 1.95f, H);
        o.wsBase = add(zf - 1.2f, o.belt + 0.13f);
        add(zf - 0.1f, o.belt + 0.03f);
        add(zf - 0.04f, o.belt);
        break;
    case Style::Estate:
    case Style::Suv: {
        const bool suv = st == Style::Suv;
        o.belt = belt(suv ? 0.52f : 0.48f);
        add(zr + 0.04f, o.belt);
        o.rwBase = add(zr + 0.05f, o.belt + 0.1f);
        o.rwTop = add(zr + (suv ? 0.1f : 0.14f), H - 0.06f);
        add(zr + 0.22f, H);
        o.wsTop = add(zf - (suv ? 1.5f : 1.7f), H);
        o.wsBase = add(zf - (suv ? 0.98f : 1.05f), o.belt + (suv ? 0.2f : 0.17f));
        add(zf - 0.1f, o.belt + (suv ? 0.1f : 0.06f));
        add(zf - 0.04f, o.belt);
        break;
    }
    case Style::Pickup:
        o.belt = belt(0.55f);
        o.bedFrom = zf - 2.45f;
        add(o.bedFrom, o.belt);
        o.rwBase = add(o.bedFrom, o.belt + 0.12f);
        o.rwTop = add(o.bedFrom + 0.04f, H - 0.06f);
        add(o.bedFrom + 0.14f, H);
        o.wsTop = add(zf - 1.55f, H);
        o.wsBase = add(zf - 1.0f, o.belt + 0.2f);
        add(zf - 0.1f, o.belt + 0.1f);
        add(zf - 0.04f, o.belt);
        break;
    case Style::Van:
        o.belt = belt(0.42f);
        o.sideWindowsFrom = zf - 1.75f;
        add(zr + 0.04f, o.belt);
        o.rwBase = add(zr + 0.03f, o.belt + 0.15f);
        o.rwTop = add(zr + 0.04f, H - 0.1f);
        add(zr + 0.14f, H);
        o.wsTop = add(zf - 1.05f, H);
        o.wsBase = add(zf - 0.5f, o.belt + 0.42f);
        add(zf - 0.12f, o.belt + 0.2f);
        add(zf - 0.04f, o.belt);
        break;
    }
    return o;
}

// How far the tail's underside rises behind the rear wheels, so the tyres show under the
// bumper from behind (a chase camera sees under a tail that sits as low as the sills).
constexpr float kTailLift = 0.12f;

// Points of the lower body: the sill with an arch over each wheel, nose and a tail raised
// by kTailLift.
Poly lowerBody(float L, float belt, float y0, float r, float base) {
    const float zr = -L * 0.5f, zf = L * 0.5f, ra = r + 0.07f;
    Poly p;
    p.push_back({zr + 0.1f, y0 + kTailLift});
    for (float zw : {-base, base}) {
        p.push_back({zw - ra, y0});
        for (int deg = 180; deg >= 0; deg -= 15) {
            float a = float(deg) * kPi / 180;
            p.push_back({zw + ra * std::cos(a), std::max(y0, r + ra * std::sin(a) * 0.92f)});
        }
        p.push_back({zw + ra, y0});
    }
    p.push_back({zf - 0.1f, y0});
    p.push_back({zf, y0 + 0.1f});
    p.push_back({zf, belt - 0.06f});
    p.push_back({zf - 0.04f, belt});
    p.push_back({zr + 0.04f, belt});
    p.push_back({zr, belt - 0.06f});
    p.push_back({zr, y0 + kTailLift + 0.1f});
    return p;
}

GltfMaterial material(const char* name, Color c, float roughness, Color emission = {0, 0, 0, 1}) {
    GltfMaterial m;
    m.name = name;
    m.colour = c;
    m.roughness = roughness;
    m.emission = emission;
    return m;
}

GltfModel vehicle(int index) {
    const vehicle::VehicleProfile& s = vehicle::vehicleProfile(index);
    const VehicleTuning t = vehicle::tuningFor(s);
    const Style st = Style(index);
    const float L = s.length, W = s.width, H = s.height, c = vehicle::kClearance;
    const float zr = -L * 0.5f, zf = L * 0.5f, y0 = c + 0.03f;
    const float r = t.wheelRadius, base = t.wheelMounts[0].z;
    const Outline o = outline(st, L, H, c);
    const float yb = o.belt;

    GltfModel m;
    // Paint first: the body's first material is the one a crash flashes.
    m.materials = {material("Paint", vehicle::paintOf(index), 0.25f),
                   material("Trim", {0.09f, 0.09f, 0.1f, 1}, 0.7f),
                   material("Glass", {0.12f, 0.16f, 0.2f, 1}, 0.05f),
                   material("ArchLiner", {0.03f, 0.03f, 0.03f, 1}, 0.95f),
                   material("HeadLamp", {0.85f, 0.87f, 0.9f, 1}, 0.1f),
                   material("TailLamp", {0.45f, 0.04f, 0.04f, 1}, 0.15f, {0.35f, 0.02f, 0.02f, 1}),
                   material("ReverseLamp", {0.8f, 0.8f, 0.82f, 1}, 0.15f),
                   material("Tyre", {0.07f, 0.07f, 0.075f, 1}, 0.95f),
                   material("Rim", {0.7f, 0.72f, 0.75f, 1}, 0.2f),
                   material("HeadLightOn", {1, 1, 0.95f, 1}, 0.1f, {2.2f, 2.2f, 2.0f, 1}),
                   material("BrakeLightOn", {1, 0.15f, 0.1f, 1}, 0.1f, {2.0f, 0.25f, 0.15f, 1}),
                   material("ReverseLightOn", {1, 1, 1, 1}, 0.1f, {2.0f, 2.0f, 2.0f, 1})};
    enum { Paint, Trim, Glass, Liner, Head, Tail, Reverse, Rubber, Alloy, HeadOn, BrakeOn, ReverseOn };

    // Body half width: straight up to the belt, drawn in towards the roof above it.
    HalfWidth lowerHw = [W](float) { return W * 0.5f - 0.01f; };
    HalfWidth upperHw = [W, yb, H](float y) { return W * 0.5f - 0.06f - 0.2f * std::clamp((y - yb) / (H - yb), 0.0f, 1.0f); };

    Mesh lower, liner;
    // The wheel wells: edges of the profile round an arch, clear of the sill.
    auto inWell = [y0, base, ra = r + 0.07f](Vec2 a, Vec2 b) {
        Vec2 mid = (a + b) * 0.5f;
        bool nearWheel = std::abs(std::abs(mid.x) - base) <= ra + 0.02f;
        return nearWheel && a.y > y0 + 1e-3f && b.y > y0 + 1e-3f;
    };
    extrude(lowerBody(L, yb, y0, r, base), lowerHw, lower, &liner, inWell);
    // A black lip round each arch.
    Mesh lips;
    for (float zw : {-base, base})
        for (float side : {1.0f, -1.0f})
            for (int deg = 180; deg > 0; deg -= 15) {
                float a0 = float(deg) * kPi / 180, a1 = float(deg - 15) * kPi / 180, ra = r + 0.07f, rb = ra + 0.05f;
                float x = side * (W * 0.5f - 0.003f);
                auto at = [&](float rad, float a) { return Vec3(x, std::max(y0, r + rad * std::sin(a) * 0.92f), zw + rad * std::cos(a)); };
                face(lips, {at(ra, a0), at(ra, a1), at(rb, a1), at(rb, a0)}, {side, 0, 0});
            }

    // The upper body cut into bonnet, cabin and boot at the windscreen's and the rear window's feet.
    const Poly& up = o.upper;
    const float wsZ = up[size_t(o.wsBase)].x;
    const float rwZ = o.rwBase >= 0 ? up[size_t(o.rwBase)].x : zr;
    Mesh bonnet, cabin, boot;
    extrude(clip(up, 0, wsZ, true), upperHw, bonnet);
    extrude(clip(clip(up, 0, wsZ, false), 0, rwZ, true), upperHw, cabin);
    Poly back = clip(up, 0, rwZ, false);
    if (back.size() >= 3 && std::abs(area(back)) > 1e-4f) extrude(back, upperHw, boot);

    // Glass: windscreen, rear window and side windows, just proud of the body.
    Mesh glass;
    auto pane = [&](Vec2 a, Vec2 b, float inset) {
        Vec2 d = b - a;
        Vec3 out = glm::normalize(Vec3(0, d.x, -d.y));  // the outline runs rear to front over the roof
        Vec2 a2 = a + d * 0.06f, b2 = b - d * 0.06f;
        auto at = [&](Vec2 q, float side) { return Vec3(side * (upperHw(q.y) - inset), q.y, q.x) + out * 0.008f; };
        face(glass, {at(a2, 1), at(b2, 1), at(b2, -1), at(a2, -1)}, out);
    };
    for (int i = o.wsTop; i < o.wsBase; ++i) pane(up[size_t(i)], up[size_t(i + 1)], 0.07f);
    if (o.rwBase >= 0)
        for (int i = o.rwBase; i < o.rwTop; ++i) pane(up[size_t(i)], up[size_t(i + 1)], 0.07f);
    {
        Poly side = clip(clip(clip(up, 0, wsZ, false), 0, std::max(rwZ, o.sideWindowsFrom), true), 1, yb + 0.08f, true);
        side = cleaned(shrunk(cleaned(clip(side, 1, H - 0.05f, false)), 0.06f));
        if (area(side) < 0) std::reverse(side.begin(), side.end());
        std::vector<uint32_t> tris = triangulate(side);
        for (float sd : {1.0f, -1.0f})
            for (size_t k = 0; k + 2 < tris.size(); k += 3) {
                std::vector<Vec3> pts;
                for (int j = 0; j < 3; ++j) {
                    Vec2 q = side[tris[k + size_t(j)]];
                    pts.push_back({sd * (upperHw(q.y) + 0.006f), q.y, q.x});
                }
                face(glass, pts, {sd, 0, 0});
            }
        // A pillar between front and rear doors on longer cabins.
        float cabinLen = wsZ - std::max(rwZ, o.sideWindowsFrom);
        if (cabinLen > 1.6f && st != Style::Van) {
            float zb = wsZ - cabinLen * (st == Style::Limousine ? 0.36f : 0.5f);
            for (float sd : {1.0f, -1.0f}) {
                Vec3 n(sd, 0, 0);
                auto at = [&](float z, float y) { return Vec3(sd * (upperHw(y) + 0.01f), y, z); };
                face(cabin, {at(zb - 0.05f, yb + 0.05f), at(zb + 0.05f, yb + 0.05f), at(zb + 0.05f, H - 0.04f), at(zb - 0.05f, H - 0.04f)}, n);
            }
        }
    }

    // A pickup's bed: sides and tailgate on the lower body behind the cab.
    Mesh bed;
    if (o.bedFrom < zf) {
        float len = o.bedFrom - zr, h = 0.42f, mid = (o.bedFrom + zr) * 0.5f;
        for (float sd : {1.0f, -1.0f}) meshes::append(bed, boxAt({sd * (W * 0.5f - 0.06f), yb + h * 0.5f, mid}, {0.1f, h, len}));
        meshes::append(bed, boxAt({0, yb + h * 0.5f, zr + 0.05f}, {W - 0.02f, h, 0.1f}));
        meshes::append(lips, boxAt({0, yb + 0.005f, mid}, {W - 0.24f, 0.01f, len - 0.14f}));  // the bed floor, dark
    }

    // Bumpers in the body's paint, each with a dark rubbing strip and a dark valance under
    // it between the wheels (a whole black bumper reads as a slab under the car), grille,
    // mirrors.
    Mesh trim, bumpers;
    for (float sz : {1.0f, -1.0f}) {
        const float z = sz > 0 ? zf - 0.06f : zr + 0.06f, y = y0 + (sz > 0 ? 0 : kTailLift);
        meshes::append(bumpers, boxAt({0, y + 0.15f, z}, {W - 0.02f, 0.2f, 0.16f}));
        meshes::append(trim, boxAt({0, y + 0.16f, z + sz * 0.004f}, {W - 0.01f, 0.045f, 0.16f}));
        meshes::append(trim, boxAt({0, y + 0.04f, z - sz * 0.01f}, {W * 0.62f, 0.06f, 0.14f}));
    }
    meshes::append(trim, boxAt({0, yb - 0.13f, zf + 0.004f}, {W * 0.42f, 0.13f, 0.02f}));
    for (float sd : {1.0f, -1.0f})
        meshes::append(trim, boxAt({sd * (upperHw(yb) + 0.06f), yb + 0.14f, wsZ - 0.12f}, {0.1f, 0.1f, 0.16f}));

    // Lamps: lenses on the body, and the lit ones the car switches on.
    const float lampY = yb - 0.08f, lampX = W * 0.5f - 0.24f;
    Mesh head, tail, rev, headOn, brakeL, brakeR, revL, revR;
    for (float sd : {1.0f, -1.0f}) {
        meshes::append(head, boxAt({sd * lampX, lampY, zf + 0.002f}, {0.34f, 0.11f, 0.03f}));
        meshes::append(headOn, boxAt({sd * lampX, lampY, zf + 0.012f}, {0.32f, 0.09f, 0.02f}));
        meshes::append(tail, boxAt({sd * lampX, lampY, zr - 0.002f}, {0.3f, 0.11f, 0.03f}));
        meshes::append(rev, boxAt({sd * (lampX - 0.27f), lampY, zr - 0.002f}, {0.14f, 0.09f, 0.03f}));
        meshes::append(sd < 0 ? brakeL : brakeR, boxAt({sd * lampX, lampY, zr - 0.012f}, {0.28f, 0.09f, 0.02f}));
        meshes::append(sd < 0 ? revL : revR, boxAt({sd * (lampX - 0.27f), lampY, zr - 0.012f}, {0.12f, 0.07f, 0.02f}));
    }

    GltfNode body{"Body", {}, {}, {}};
    body.children = {{"Sills", {}, {{lower, Paint}}, {}},
                     {"Arches", {}, {{liner, Liner}, {lips, Trim}}, {}},
                     {"Bonnet", {}, {{bonnet, Paint}}, {}},
                     {"Cabin", {}, {{cabin, Paint}}, {}},
                     {"Boot", {}, {{boot, Paint}, {bed, Paint}}, {}},
                     {"Windows", {}, {{glass, Glass}}, {}},
                     {"Bumpers", {}, {{bumpers, Paint}, {trim, Trim}}, {}},
                     {"Lamps", {}, {{head, Head}, {tail, Tail}, {rev, Reverse}}, {}}};
    m.nodes.push_back(std::move(body));
    m.nodes.push_back({"HeadLights", {}, {{headOn, HeadOn}}, {}});
    m.nodes.push_back({"BrakeLightL", {}, {{brakeL, BrakeOn}}, {}});
    m.nodes.push_back({"BrakeLightR", {}, {{brakeR, BrakeOn}}, {}});
    m.nodes.push_back({"ReverseLightL", {}, {{revL, ReverseOn}}, {}});
    m.nodes.push_back({"ReverseLightR", {}, {{revR, ReverseOn}}, {}});

    const char* names[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        Vec3 hub = t.wheelMounts[i];
        hub.y = r;
        float outside = hub.x < 0 ? -1.0f : 1.0f;
        GltfNode wheel{names[i], hub, {}, {}};
        // The wheel stands out to the body's side, as a real car's does, so its tyre shows
        // from behind and in a turn; still inside the collider.
        const Vec3 out(outside * kWheelOutset, 0, 0);
        wheel.children = {{"Tyre", {}, {{placed(tyre(r, 0.24f), out), Rubber}}, {}},
                          {"Rim", {}, {{placed(rim(r, 0.24f, outside), out), Alloy}}, {}}};
        m.nodes.push_back(std::move(wheel));
    }
    return m;
}

}  // namespace

std::vector<NamedModel> vehicleModels() {
    std::vector<NamedModel> out;
    for (int i = 0; i < vehicle::kVehicleCount; ++i) out.push_back({vehicle::modelName(i), vehicle(i)});
    return out;
}

}  // namespace ts::modelgen
