#include "platform/Math.h"

#include <cmath>

namespace ts {

Quat yawPitchOf(Vec3 d) {
    Vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, Vec3(0, 1, 0)) * glm::angleAxis(r.x, Vec3(1, 0, 0));
}

Quat rollOf(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 0, 1)); }

Quat quatFromEuler(Vec3 d) { return yawPitchOf(d) * rollOf(d.z); }

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;  // keep 360 - epsilon from showing up as 360
    return a;
}

Vec3 eulerFromQuat(Quat q) {
    // Inverse of Y * X * Z: matrix element m[2][1] (row 1, column 2) is -sin(x).
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    float sx = -m[2][1];
    sx = std::fmax(-1.0f, std::fmin(1.0f, sx));
    float x = std::asin(sx), y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace ts
