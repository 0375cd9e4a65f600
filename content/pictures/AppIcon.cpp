// The game's icon: a red car parked in a bay marked on asphalt, between two cones, on a
// rounded tile. Drawn at any size from the same shapes as the game's other pictures.
#include <algorithm>
#include <cmath>

#include "content/pictures/Pictures.h"
#include "platform/Shapes.h"

namespace ts::content {

namespace {

struct Rgba { float r, g, b, a; };

// Paints `c` over `dst` with coverage `k`.
void over(Rgba& dst, Rgba c, float k) {
    float a = c.a * k;
    float out = a + dst.a * (1 - a);
    if (out <= 0) return;
    dst.r = (c.r * a + dst.r * dst.a * (1 - a)) / out;
    dst.g = (c.g * a + dst.g * dst.a * (1 - a)) / out;
    dst.b = (c.b * a + dst.b * dst.a * (1 - a)) / out;
    dst.a = out;
}

// u, v in -1..1, v up; e is the anti-aliasing edge in those units.
Rgba iconAt(float u, float v, float e) {
    using shapes::cover;
    using shapes::roundBox;
    using shapes::segment;
    Rgba px{0, 0, 0, 0};

    // Tile: asphalt, lighter at the top.
    float tile = roundBox(u, v, 0.94f, 0.94f, 0.24f);
    float shade = 0.5f + 0.5f * v;
    over(px, {0.16f + 0.07f * shade, 0.17f + 0.08f * shade, 0.21f + 0.09f * shade, 1}, cover(tile, e));
    // A thin bright rim inside the tile's edge.
    over(px, {1, 1, 1, 0.10f}, cover(std::abs(tile + 0.035f) - 0.012f, e));

    // The bay: two side lines and a back line, open towards the viewer.
    float lines = std::min({segment(u, v, -0.5f, -0.72f, -0.5f, 0.66f), segment(u, v, 0.5f, -0.72f, 0.5f, 0.66f),
                            segment(u, v, -0.5f, 0.66f, 0.5f, 0.66f)});
    over(px, {0.98f, 0.86f, 0.2f, 1}, cover(lines - 0.045f, e));

    // Two cones by the bay's mouth, seen from above: orange discs with a white band.
    for (float side : {-1.0f, 1.0f}) {
        float d = std::hypot(u - side * 0.7f, v + 0.62f);
        over(px, {0, 0, 0, 0.35f}, cover(std::hypot(u - side * 0.7f - 0.03f, v + 0.65f) - 0.15f, e * 3));
        over(px, {0.97f, 0.45f, 0.08f, 1}, cover(d - 0.14f, e));
        over(px, {1, 1, 1, 1}, cover(std::abs(d - 0.085f) - 0.025f, e));
        over(px, {1, 0.62f, 0.25f, 1}, cover(d - 0.04f, e));
    }

    // The car, nose in, a soft shadow under it.
    over(px, {0, 0, 0, 0.45f}, cover(roundBox(u + 0.03f, v + 0.04f, 0.29f, 0.5f, 0.16f), e * 6));
    for (float side : {-1.0f, 1.0f})
        for (float axle : {0.3f, -0.3f})
            over(px, {0.06f, 0.06f, 0.07f, 1}, cover(roundBox(u - side * 0.27f, v - axle, 0.05f, 0.1f, 0.03f), e));
    float body = roundBox(u, v, 0.27f, 0.48f, 0.15f);
    float light = 0.5f + 0.5f * std::clamp(-u * 1.5f + v * 0.5f, -1.0f, 1.0f);
    over(px, {0.78f + 0.16f * light, 0.12f + 0.1f * light, 0.1f + 0.06f * light, 1}, cover(body, e));
    // Windscreen, roof and rear window.
    over(px, {0.1f, 0.14f, 0.2f, 1}, cover(roundBox(u, v - 0.17f, 0.2f, 0.09f, 0.05f), e));
    over(px, {0.12f, 0.16f, 0.22f, 1}, cover(roundBox(u, v + 0.25f, 0.18f, 0.06f, 0.04f), e));
    over(px, {1, 1, 1, 0.18f}, cover(roundBox(u + 0.05f, v - 0.2f, 0.06f, 0.04f, 0.03f), e));
    // Headlights at the nose.
    for (float side : {-1.0f, 1.0f})
        over(px, {1, 0.97f, 0.8f, 1}, cover(roundBox(u - side * 0.17f, v - 0.45f, 0.06f, 0.025f, 0.02f), e));
    return px;
}

}  // namespace

void drawAppIcon(pictures::Pixels& out, int size) {
    out.resize(size, size);
    float px = 2.0f / float(size);
    float e = std::max(px * 1.2f, 0.004f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float u = (float(x) + 0.5f) * px - 1, v = 1 - (float(y) + 0.5f) * px;
            Rgba c = iconAt(u, v, e);
            uint8_t* p = out.at(x, y);
            auto q = [](float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
            p[0] = q(c.r);
            p[1] = q(c.g);
            p[2] = q(c.b);
            p[3] = q(c.a);
        }
}

}  // namespace ts::content
