// Generated meshes are closed, wound outwards and sized as asked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/Meshes.h"

using namespace ts;

namespace {

// Volume by the divergence theorem: positive only when every face is wound outwards.
double signedVolume(const Mesh& m) {
    double v = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        // Positions are widened to double before the products are summed, so rounding stays far
        // below the 1e-4 relative tolerance used for the box.
        glm::dvec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        // A triangle and the origin span a tetrahedron, and the triple product is six times its
        // signed volume. In a closed mesh the parts outside the solid cancel, so the mesh may sit
        // anywhere.
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return v;
}

// Each triangle's winding agrees with its vertex normals.
int trianglesAgainstNormals(const Mesh& m) {
    int bad = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // The sum is not normalised, as only the sign of the dot product below matters.
        Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
        if (glm::dot(glm::cross(b - a, c - a), n) < 0) ++bad;
    }
    return bad;
}

constexpr double kPi = 3.14159265358979;

// The mesh is made by a function, so it is built inside the loop, under the trace that names its
// case.
struct Case {
    const char* name;
    std::function<Mesh()> make;
    double volume;     // expected enclosed volume
    double tolerance;  // relative
    Vec3 min, max;
};

}  // namespace

TEST(Meshes, SolidsAreClosedOutwardAndSized) {
    // The bounds fix each shape's origin as well as its size: the box, cylinder, sphere and wheel
    // are centred, while the cone, frustum and barrier stand on y = 0. The curved solids need a
    // looser tolerance because flat facets miss some volume: a 64-sided polygon in a unit circle
    // has an area of 3.1365, not 3.1416.
    const Case cases[] = {
        {"box", [] { return meshes::box({2, 3, 4}); }, 24, 1e-4, {-1, -1.5f, -2}, {1, 1.5f, 2}},
        {"cylinder", [] { return meshes::cylinder(1, 2, 64); }, kPi * 2, 0.01, {-1, -1, -1}, {1, 1, 1}},
        {"cone", [] { return meshes::cone(1, 3, 64); }, kPi, 0.01, {-1, 0, -1}, {1, 3, 1}},
        {"frustum", [] { return meshes::frustum(1, 0.5f, 1, 64); }, kPi * (1 + 0.5 + 0.25) / 3, 0.01,
         {-1, 0, -1}, {1, 1, 1}},
        {"sphere", [] { return meshes::sphere(1, 48, 24); }, 4.0 / 3.0 * kPi, 0.02, {-1, -1, -1}, {1, 1, 1}},
        {"wheel", [] { return meshes::wheel(0.5f, 0.2f, 64); }, kPi * 0.25 * 0.2, 0.01,
         {-0.1f, -0.5f, -0.5f}, {0.1f, 0.5f, 0.5f}},
        // Profile area: foot-to-knee trapezoid plus knee-to-top trapezoid.
        {"barrier", [] { return meshes::barrier(2, 1, 0.4f); },
         2 * (0.2 * (0.4 + 0.34) / 2 + 0.8 * (0.34 + 0.2) / 2), 1e-3, {-1, 0, -0.2f}, {1, 1, 0.2f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.make();
        // These checks are fatal because the helpers below index positions and normals with the
        // same numbers and would read past the end of a bad mesh.
        ASSERT_EQ(m.positions.size(), m.normals.size());
        ASSERT_EQ(m.positions.size(), m.uvs.size());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (uint32_t i : m.indices) ASSERT_LT(i, m.positions.size());
        for (auto& n : m.normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
        EXPECT_NEAR(signedVolume(m), c.volume, c.volume * c.tolerance);
        EXPECT_EQ(trianglesAgainstNormals(m), 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.boundsMin[k], c.min[k], 1e-3f);
            EXPECT_NEAR(m.boundsMax[k], c.max[k], 1e-3f);
        }
    }
}

TEST(Meshes, PlaneFacesUpWithRepeatedUvs) {
    Mesh m = meshes::plane({10, 4}, 5, 2, {3, 2});
    // Cells share their corners: 5 by 2 cells have 6 * 3 vertices and 5 * 2 * 2 = 20 triangles.
    EXPECT_EQ(m.positions.size(), 6u * 3u);
    EXPECT_EQ(meshes::triangleCount(m), 20u);
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0);
    }
    EXPECT_EQ(m.boundsMin, Vec3(-5, 0, -2));
    EXPECT_EQ(m.boundsMax, Vec3(5, 0, 2));
    Vec2 uvMax(0.0f);
    for (auto& uv : m.uvs) uvMax = glm::max(uvMax, uv);
    EXPECT_EQ(uvMax, Vec2(3, 2));
}

TEST(Meshes, CarBodyStandsOnClearanceWithWheelsUnderIt) {
    meshes::CarShape s;
    Mesh body = meshes::carBody(s);
    EXPECT_GT(signedVolume(body), 0);
    EXPECT_EQ(trianglesAgainstNormals(body), 0);
    // The lowest point is the clearance and not 0, so the body mesh holds no wheels.
    EXPECT_NEAR(body.boundsMin.y, s.clearance, 1e-4f);
    EXPECT_NEAR(body.boundsMax.y, s.clearance + s.bodyHeight + s.cabinHeight, 1e-4f);
    EXPECT_NEAR(body.boundsMax.z - body.boundsMin.z, s.length, 1e-4f);
    auto w = meshes::carWheelPositions(s, 0.35f);
    EXPECT_GT(w.p[0].z, 0);  // front wheels forward
    EXPECT_LT(w.p[2].z, 0);
    EXPECT_LT(w.p[0].x, 0);  // left is -X
    for (auto& p : w.p) {
        EXPECT_FLOAT_EQ(p.y, 0.35f);
        EXPECT_LT(std::abs(p.z), s.length * 0.5f);
    }
}

TEST(Meshes, MirroredAppendKeepsOutwardWinding) {
    Mesh box = meshes::box(Vec3(1.0f));
    // A scale of -2 in x mirrors the box, which turns its triangles inside out. Unless their index
    // order is reversed too, the volume comes out as -2.
    Mesh m = meshes::transformed(box, glm::scale(Mat4(1.0f), Vec3(-2, 1, 1)));
    EXPECT_NEAR(signedVolume(m), 2.0, 1e-4);
    EXPECT_EQ(trianglesAgainstNormals(m), 0);
    Mesh both = box;
    meshes::append(both, box, glm::translate(Mat4(1.0f), Vec3(5, 0, 0)));
    EXPECT_NEAR(signedVolume(both), 2.0, 1e-4);
    // The unit box reaches 0.5 and the appended one is moved by 5, so the bounds must grow to 5.5.
    EXPECT_NEAR(both.boundsMax.x, 5.5f, 1e-5f);
}
