#pragma once
// Signed distances for pictures drawn in code (negative inside).
#include <algorithm>
#include <cmath>

namespace ts::shapes {

// Coverage of a signed distance over an edge `e` wide (about one texel).
inline float cover(float d, float e) { return std::clamp(0.5f - d / e, 0.0f, 1.0f); }

// Box of half size hx, hy with corners rounded by r, centred on the origin.
inline float roundBox(float x, float y, float hx, float hy, float r) {
    float qx = std::abs(x) - hx + r, qy = std::abs(y) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Distance to the segment from (ax, ay) to (bx, by).
inline float segment(float x, float y, float ax, float ay, float bx, float by) {
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * t, py - dy * t);
}

}  // namespace ts::shapes
