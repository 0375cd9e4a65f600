#pragma once
// Mesh generators. Pure functions with no graphics dependency, so headless code
// (courses, vehicles, colliders) builds the same geometry the renderer draws.
// All meshes have normals and uvs, counter-clockwise front faces and computed bounds.
// Lengths are metres; +Y is up, +Z forward, +X right.
#include <string>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace ts::meshes {

// Box of the given full size, centred on the origin. Uvs 0..1 on every face.
Mesh box(Vec3 size = Vec3(1.0f));
// Flat rectangle in the XZ plane facing +Y, centred on the origin, split into
// `cellsX` x `cellsZ` quads. Uvs run 0..uvRepeat.x across X and 0..uvRepeat.y across Z.
Mesh plane(Vec2 size = Vec2(10.0f), int cellsX = 1, int cellsZ = 1, Vec2 uvRepeat = Vec2(1.0f));
// Cylinder along Y, centred on the origin, with caps.
Mesh cylinder(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Cone along Y: base disc at y = 0, apex at y = height.
Mesh cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
// Truncated cone along Y (a traffic cone without tip): base at y = 0.
Mesh frustum(float bottomRadius, float topRadius, float height, int segments = 24);
// Uv sphere centred on the origin.
Mesh sphere(float radius = 0.5f, int segments = 24, int rings = 12);
// Road barrier: a sloped concrete profile extruded along X, standing on y = 0,
// `length` along X, `height` up, `depth` thick at the foot.
Mesh barrier(float length = 2.0f, float height = 0.8f, float depth = 0.6f);
// Wheel: a cylinder whose axle is the X axis, centred on the origin.
Mesh wheel(float radius = 0.35f, float width = 0.25f, int segments = 20);

struct CarShape {
    float length = 4.2f, width = 1.8f;
    float bodyHeight = 0.6f;   // lower body, above the ground clearance
    float cabinHeight = 0.55f;
    float clearance = 0.3f;    // body underside above y = 0
    float cabinLength = 2.1f;  // roof length at the base
    float cabinOffset = -0.2f; // cabin centre along Z (negative: towards the rear)
};
// Car body (lower box and sloped cabin) standing over y = 0, front towards +Z.
// The wheels are separate objects so they can turn and steer.
Mesh carBody(const CarShape& shape = {});
// Where the four wheels of a car body sit (front left, front right, rear left,
// rear right), for a wheel of the given radius.
struct WheelPositions { Vec3 p[4]; };
WheelPositions carWheelPositions(const CarShape& shape, float wheelRadius);

// Appends `src`, transformed by `m`, to `dst` (normals with the inverse transpose).
void append(Mesh& dst, const Mesh& src, const Mat4& m = Mat4(1.0f));
// A copy of `src` transformed by `m`.
Mesh transformed(const Mesh& src, const Mat4& m);

// The triangle count of a mesh.
inline size_t triangleCount(const Mesh& m) { return m.indices.size() / 3; }

}  // namespace ts::meshes
