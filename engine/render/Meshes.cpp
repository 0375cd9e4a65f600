/*
 * Builds the game's basic shapes as indexed triangle meshes in memory. Shape functions add
 * vertices with outward normals, and triangles get their winding from those normals, so corner
 * order need not be worked out per shape. Profiles in the YZ plane are extruded along X for the
 * barrier and the car, while round shapes come from rings of vertices. Derived shapes pass a
 * simpler one through a matrix, which copies it into a new mesh. A builder finishes by naming the
 * mesh and computing its bounds.
 */
#include "platform/Meshes.h"

#include <algorithm>
#include <cmath>

namespace ts::meshes {
namespace {

constexpr float kPi = 3.14159265358979f;

// The three arrays grow together, so the returned index is valid in each of them.
uint32_t vertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
    return uint32_t(m.positions.size() - 1);
}

// Adds a triangle, wound so that its front faces the side its normals point to.
void tri(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    // The normals must already be stored and point outward: when the cross product opposes their
    // sum, b and c trade places. A zero-area triangle gives a dot product of 0 and keeps the order
    // given.
    Vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
    Vec3 face = glm::cross(pb - pa, pc - pa);
    Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Flat quad a-b-c-d (in order around its edge) with one normal.
void quad(Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec2 uv0 = {0, 0}, Vec2 uv1 = {1, 1}) {
    uint32_t i0 = vertex(m, a, n, {uv0.x, uv0.y});
    uint32_t i1 = vertex(m, b, n, {uv1.x, uv0.y});
    uint32_t i2 = vertex(m, c, n, {uv1.x, uv1.y});
    uint32_t i3 = vertex(m, d, n, {uv0.x, uv1.y});
    tri(m, i0, i1, i2);
    tri(m, i0, i2, i3);
}

// Three points on one line have no normal, so up is returned instead of dividing by zero.
Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = glm::cross(b - a, c - a);
    float l = glm::length(n);
    return l > 0 ? n / l : Vec3(0, 1, 0);
}

// Extrudes a closed convex profile in the YZ plane along X (from -len/2 to len/2).
void extrudeX(Mesh& m, const std::vector<Vec2>& yz, float len) {
    float h = len * 0.5f;
    size_t n = yz.size();
    Vec2 c(0.0f);
    for (auto& p : yz) c += p;
    c /= float(n);
    for (size_t i = 0; i < n; ++i) {
        Vec2 p0 = yz[i], p1 = yz[(i + 1) % n];
        Vec3 a(-h, p0.x, p0.y), b(h, p0.x, p0.y), cc(h, p1.x, p1.y), d(-h, p1.x, p1.y);
        Vec3 nrm = faceNormal(a, b, cc);
        Vec2 mid = (p0 + p1) * 0.5f;
        // The average of the profile points serves as the inside: a normal pointing from the
        // edge's middle towards it is turned round. The profile may therefore run either way
        // round, but that average has to lie inward of each edge.
        if (glm::dot(Vec2(nrm.y, nrm.z), mid - c) < 0) nrm = -nrm;
        // Texture coordinates are in mesh units here, so a texture repeats along a long piece
        // instead of stretching.
        quad(m, a, b, cc, d, nrm, {0, 0}, {len, glm::length(p1 - p0)});
    }
    // The end caps get their own vertices because their normals point along X, unlike the sides'.
    for (int side = -1; side <= 1; side += 2) {
        Vec3 nrm(float(side), 0, 0);
        uint32_t centre = vertex(m, Vec3(side * h, c.x, c.y), nrm, {0.5f, 0.5f});
        std::vector<uint32_t> ring;
        for (auto& p : yz) ring.push_back(vertex(m, Vec3(side * h, p.x, p.y), nrm, {p.y, p.x}));
        for (size_t i = 0; i < n; ++i) tri(m, centre, ring[i], ring[(i + 1) % n]);
    }
}

// Call after the last vertex is in, as the bounds come from the positions present now.
void finish(Mesh& m, std::string name) {
    m.name = std::move(name);
    m.computeBounds();
}

}  // namespace

// Faces share no vertices, 24 in all, so each keeps a flat normal and a full 0..1 texture square.
Mesh box(Vec3 size) {
    Mesh m;
    Vec3 h = size * 0.5f;
    // +X, -X, +Y, -Y, +Z, -Z
    quad(m, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {1, 0, 0});
    quad(m, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {-1, 0, 0});
    quad(m, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 1, 0});
    quad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {0, -1, 0});
    quad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
    quad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {0, 0, -1});
    finish(m, "box");
    return m;
}

Mesh plane(Vec2 size, int cellsX, int cellsZ, Vec2 uvRepeat) {
    Mesh m;
    cellsX = std::max(1, cellsX);
    cellsZ = std::max(1, cellsZ);
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x) {
            float fx = float(x) / float(cellsX), fz = float(z) / float(cellsZ);
            vertex(m, {(fx - 0.5f) * size.x, 0, (fz - 0.5f) * size.y}, {0, 1, 0},
                   {fx * uvRepeat.x, fz * uvRepeat.y});
        }
    // Rows hold one more vertex than cells: with cellsX = 2, at(0, 1) is 3, the first vertex of
    // the second row.
    auto at = [&](int x, int z) { return uint32_t(z * (cellsX + 1) + x); };
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) {
            tri(m, at(x, z), at(x + 1, z), at(x + 1, z + 1));
            tri(m, at(x, z), at(x + 1, z + 1), at(x, z + 1));
        }
    finish(m, "plane");
    return m;
}

Mesh frustum(float r0, float r1, float height, int segments) {
    Mesh m;
    segments = std::max(3, segments);
    // With r0 = 1, r1 = 0 and height = 1 the slope is 1, tilting the side normals 45 degrees
    // upward; equal radii give 0.
    float slope = (r0 - r1) / height;  // side normal tilt
    // The column at angle 0 is stored again at the end, so u can reach 1 there instead of running
    // back to 0 across the last segment.
    for (int i = 0; i <= segments; ++i) {
        float u = float(i) / float(segments);
        float a = u * 2 * kPi;
        Vec3 dir(std::sin(a), 0, std::cos(a));
        Vec3 n = glm::normalize(Vec3(dir.x, slope, dir.z));
        vertex(m, dir * r0, n, {u, 0});
        vertex(m, dir * r1 + Vec3(0, height, 0), n, {u, 1});
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t b0 = uint32_t(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
        // At a pointed top, t0 and t1 share one position, so the second triangle would have no
        // area.
        if (r1 > 0) {
            tri(m, b0, b1, t1);
            tri(m, b0, t1, t0);
        } else {
            tri(m, b0, b1, t0);
        }
    }
    auto cap = [&](float y, float r, Vec3 n) {
        if (r <= 0) return;
        uint32_t c = vertex(m, {0, y, 0}, n, {0.5f, 0.5f});
        uint32_t first = uint32_t(m.positions.size());
        // No repeated seam vertex is needed here; the modulo below closes the fan.
        for (int i = 0; i < segments; ++i) {
            float a = float(i) / float(segments) * 2 * kPi;
            vertex(m, {std::sin(a) * r, y, std::cos(a) * r}, n,
                   {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
        }
        for (int i = 0; i < segments; ++i)
            tri(m, c, first + uint32_t(i), first + uint32_t((i + 1) % segments));
    };
    cap(0, r0, {0, -1, 0});
    cap(height, r1, {0, 1, 0});
    finish(m, "frustum");
    return m;
}

Mesh cylinder(float radius, float height, int segments) {
    // The frustum stands on y = 0; moving it down by half its height centres the cylinder on the
    // origin.
    Mesh m = transformed(frustum(radius, radius, height, segments),
                         glm::translate(Mat4(1.0f), Vec3(0, -height * 0.5f, 0)));
    finish(m, "cylinder");
    return m;
}

Mesh cone(float radius, float height, int segments) {
    Mesh m = frustum(radius, 0, height, segments);
    finish(m, "cone");
    return m;
}

Mesh sphere(float radius, int segments, int rings) {
    Mesh m;
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings);
        float phi = v * kPi;
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float th = u * 2 * kPi;
            Vec3 n(std::sin(phi) * std::sin(th), -std::cos(phi), std::sin(phi) * std::cos(th));
            vertex(m, n * radius, n, {u, v});
        }
    }
    auto at = [&](int r, int s) { return uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Row 0 is the bottom pole and the last row the top one, each collapsed to a point.
            // The triangle with an edge on the pole is skipped: 8 segments and 4 rings give 48
            // triangles, not 64.
            if (r > 0) tri(m, at(r, s), at(r, s + 1), at(r + 1, s + 1));
            if (r < rings - 1) tri(m, at(r, s), at(r + 1, s + 1), at(r + 1, s));
        }
    finish(m, "sphere");
    return m;
}

Mesh barrier(float length, float height, float depth) {
    Mesh m;
    float d = depth * 0.5f, top = depth * 0.25f, knee = height * 0.2f;
    // Profile (y, z): foot, knee, sloped face to a narrow top.
    extrudeX(m, {{0, -d}, {0, d}, {knee, d * 0.85f}, {height, top}, {height, -top}, {knee, -d * 0.85f}}, length);
    finish(m, "barrier");
    return m;
}

Mesh wheel(float radius, float width, int segments) {
    // The quarter turn about Z lays the cylinder's axis along X, which becomes the axle.
    Mesh m = transformed(cylinder(radius, width, segments),
                         glm::rotate(Mat4(1.0f), kPi * 0.5f, Vec3(0, 0, 1)));
    finish(m, "wheel");
    return m;
}

Mesh carBody(const CarShape& s) {
    Mesh m;
    // The nose is at +Z and y = 0 is the ground, with the body starting at the clearance height.
    float hl = s.length * 0.5f;
    float y0 = s.clearance, y1 = s.clearance + s.bodyHeight, y2 = y1 + s.cabinHeight;
    // Lower body with a slightly lowered nose.
    extrudeX(m, {{y0, -hl}, {y0, hl}, {y1 - s.bodyHeight * 0.25f, hl}, {y1, hl - 0.3f}, {y1, -hl}}, s.width);
    // Cabin: trapezoid in side view, a little narrower than the body.
    float c = s.cabinOffset, cl = s.cabinLength * 0.5f;
    Mesh cabin;
    // The roof is pulled in by 0.45 of the half length in front and 0.3 behind, so the front
    // slopes more.
    extrudeX(cabin, {{y1, c - cl}, {y1, c + cl}, {y2, c + cl * 0.55f}, {y2, c - cl * 0.7f}}, s.width * 0.86f);
    append(m, cabin);
    finish(m, "carBody");
    return m;
}

WheelPositions carWheelPositions(const CarShape& s, float wheelRadius) {
    // Wheels 0 and 1 are at the nose end, even ones at -X. A width of 1.8 and a length of 4.2 give
    // x = 0.75 and z = 1.35.
    float x = s.width * 0.5f - 0.15f, z = s.length * 0.5f - 0.75f;
    WheelPositions w;
    w.p[0] = {-x, wheelRadius, z};
    w.p[1] = {x, wheelRadius, z};
    w.p[2] = {-x, wheelRadius, -z};
    w.p[3] = {x, wheelRadius, -z};
    return w;
}

// src must not be dst, because src is read while dst grows. Missing normals become up and missing
// texture coordinates zero, keeping dst's arrays equally long.
void append(Mesh& dst, const Mesh& src, const Mat4& mat) {
    uint32_t base = uint32_t(dst.positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scaling; it needs a matrix
    // that can be inverted.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(mat)));
    for (size_t i = 0; i < src.positions.size(); ++i) {
        dst.positions.push_back(Vec3(mat * Vec4(src.positions[i], 1.0f)));
        Vec3 n = i < src.normals.size() ? nm * src.normals[i] : Vec3(0, 1, 0);
        float l = glm::length(n);
        dst.normals.push_back(l > 0 ? n / l : Vec3(0, 1, 0));
        dst.uvs.push_back(i < src.uvs.size() ? src.uvs[i] : Vec2(0.0f));
    }
    // Indices shift past the vertices dst already had: after a 24-vertex box, src index 0 becomes
    // 24.
    for (uint32_t i : src.indices) dst.indices.push_back(base + i);
    // A mirroring transform flips the winding; put it back.
    if (glm::determinant(glm::mat3(mat)) < 0)
        for (size_t i = dst.indices.size() - src.indices.size(); i + 2 < dst.indices.size(); i += 3)
            std::swap(dst.indices[i + 1], dst.indices[i + 2]);
    dst.computeBounds();
}

Mesh transformed(const Mesh& src, const Mat4& m) {
    Mesh out;
    out.name = src.name;
    append(out, src, m);
    return out;
}

}  // namespace ts::meshes
