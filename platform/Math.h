#pragma once
// Maths types the game uses; GLM underneath.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace ts {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// m * Vec4(p, 1) with GLM's sums, (m0 x + m1 y) + (m2 z + m3), to the same bits. Written
// out it stays in registers: built on the stack, the Vec4 is read back whole right after
// being written in parts, which stalls the load.
[[gnu::always_inline]] inline Vec3 transformPoint(const Mat4& m, Vec3 p) { return Vec3((m[0] * p.x + m[1] * p.y) + (m[2] * p.z + m[3])); }

// Rotation from Euler angles in degrees, applied Z, then X, then Y (yaw last).
Quat quatFromEuler(Vec3 degrees);
// Its two parts, quatFromEuler(d) == yawPitchOf(d) * rollOf(d.z) to the bit: something that
// turns about Z alone keeps the first.
Quat yawPitchOf(Vec3 degrees);
Quat rollOf(float degrees);
// Euler angles in degrees (each in [0, 360)) of a rotation, inverse of quatFromEuler.
Vec3 eulerFromQuat(Quat q);

}  // namespace ts
