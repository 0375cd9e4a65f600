/*
 * Builds and reshapes meshes for the models: placing a mesh, dropping what lies under a height,
 * and making boxes with textures at world scale and gable roofs. Each function returns a new mesh
 * and leaves its input alone.
 */
#include "tools/modelgen/Shapes.h"

#include <cstdint>
#include <vector>

namespace ts::modelgen {

Mesh placed(const Mesh& m, Vec3 at, float yawDegrees, Vec3 scale) {
    // Applied from right to left: scale along the mesh's own axes, then turn, then move, so
    // neither scale nor turn affects `at`.
    Mat4 t = glm::translate(Mat4(1.0f), at) * glm::rotate(Mat4(1.0f), glm::radians(yawDegrees), Vec3(0, 1, 0)) *
             glm::scale(Mat4(1.0f), scale);
    return meshes::transformed(m, t);
}

// Drops triangles with all three corners at or under y. Nothing is cut: a triangle with one corner
// above stays whole and may reach below y. Corners are renumbered on first use, so shared ones
// stay shared and unused ones vanish.
Mesh above(const Mesh& m, float y) {
    Mesh out;
    std::vector<uint32_t> renumbered(m.positions.size(), UINT32_MAX);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const uint32_t* t = &m.indices[i];
        if (m.positions[t[0]].y <= y && m.positions[t[1]].y <= y && m.positions[t[2]].y <= y) continue;
        for (int k = 0; k < 3; ++k) {
            uint32_t& to = renumbered[t[k]];
            if (to == UINT32_MAX) {
                to = uint32_t(out.positions.size());
                out.positions.push_back(m.positions[t[k]]);
                if (t[k] < m.normals.size()) out.normals.push_back(m.normals[t[k]]);
                if (t[k] < m.uvs.size()) out.uvs.push_back(m.uvs[t[k]]);
            }
            out.indices.push_back(to);
        }
    }
    out.computeBounds();
    return out;
}

Mesh worldBox(Vec3 size, float tile, bool standing) {
    Mesh m = meshes::box(size);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        Vec3 p = m.positions[i], n = m.normals[i];
        if (standing) m.positions[i].y += size.y * 0.5f;
        // Uses p from before the lift, so v runs from 0 at the base either way. The normal's sign
        // turns u round on opposite walls, so the texture is not mirrored from outside. A 36 m
        // wall with tile 6 gets u from -3 to 3, six repeats.
        Vec2 uv = std::abs(n.x) > 0.5f ? Vec2(p.z * -n.x, p.y + size.y * 0.5f)
                  : std::abs(n.z) > 0.5f ? Vec2(p.x * n.z, p.y + size.y * 0.5f)
                                         : Vec2(p.x, p.z);
        m.uvs[i] = uv / tile;
    }
    m.computeBounds();
    return m;
}

// The ridge runs along X at height rise; the underside is left open.
Mesh prism(float length, float width, float rise) {
    Mesh m;
    float h = length * 0.5f, w = width * 0.5f;
    auto vertex = [&](Vec3 p, Vec3 n, Vec2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return uint32_t(m.positions.size() - 1);
    };
    // Corners go counterclockwise seen from outside, which points the normal outwards. Each face
    // has its own vertices, keeping the edges sharp.
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {1, 1}), i3 = vertex(d, n, {0, 1});
        m.indices.insert(m.indices.end(), {i0, i1, i2, i0, i2, i3});
    };
    auto tri = [&](Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = glm::normalize(glm::cross(b - a, c - a));
        uint32_t i0 = vertex(a, n, {0, 0}), i1 = vertex(b, n, {1, 0}), i2 = vertex(c, n, {0.5f, 1});
        m.indices.insert(m.indices.end(), {i0, i1, i2});
    };
    Vec3 top0(-h, rise, 0), top1(h, rise, 0);
    quad({-h, 0, w}, {h, 0, w}, top1, top0);    // slope towards +Z
    quad({h, 0, -w}, {-h, 0, -w}, top0, top1);  // slope towards -Z
    tri({h, 0, w}, {h, 0, -w}, top1);
    tri({-h, 0, -w}, {-h, 0, w}, top0);
    m.computeBounds();
    return m;
}

}  // namespace ts::modelgen
