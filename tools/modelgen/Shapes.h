#pragma once
// Geometry helpers of the model generator, on top of the game's mesh generators.
#include "platform/Meshes.h"

namespace ts::modelgen {

// `m` moved to `at`, turned by `yawDegrees` about +Y, scaled by `scale`.
Mesh placed(const Mesh& m, Vec3 at, float yawDegrees = 0, Vec3 scale = Vec3(1.0f));
// Box of the given full size whose faces' uvs run in metres / tile, so a texture keeps
// its size on any box (windows on a facade). Bottom at y = 0 when `standing`.
Mesh worldBox(Vec3 size, float tile, bool standing = true);
// The triangles of `m` with a corner above height `y`; those wholly below it (under the
// ground, never seen and never casting a shadow onto it) are left out, with their vertices.
Mesh above(const Mesh& m, float y);
// A roof ridge: a triangular prism along X, `width` across Z, `rise` high, base at y = 0.
Mesh prism(float length, float width, float rise);

}  // namespace ts::modelgen
