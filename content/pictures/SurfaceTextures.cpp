#include "content/pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/Pictures.h"

namespace ts::content {
namespace {

using pictures::Pixels;

constexpr int kSurface = 256;

// Small deterministic value noise.
float hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float smoothNoise(float x, float y, int cell, int seed, int size = kSurface) {
    // Tiles: cell coordinates wrap at size / cell.
    int n = size / cell;
    float fx = x / float(cell), fy = y / float(cell);
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - float(x0), ty = fy - float(y0);
    auto v = [&](int a, int b) { return hash(((a % n) + n) % n, ((b % n) + n) % n, seed); };
    float a = v(x0, y0), b = v(x0 + 1, y0), c = v(x0, y0 + 1), d = v(x0 + 1, y0 + 1);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}
float fractal(int x, int y, int seed) {
    return 0.5f * smoothNoise(float(x), float(y), 32, seed) + 0.3f * smoothNoise(float(x), float(y), 8, seed + 1) +
           0.2f * hash(x, y, seed + 2);
}

void put(uint8_t* p, float r, float g, float b, float a = 1) {
    auto c = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = c(r);
    p[1] = c(g);
    p[2] = c(b);
    p[3] = c(a);
}

void fill(Pixels& out, const std::function<void(int, int, uint8_t*)>& f, int size = kSurface) {
    out.resize(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) f(x, y, out.at(x, y));
}

// Octaves of value noise that tile at `size`, 0..1.
float octaves(int x, int y, int size, int seed, int coarsest, int count) {
    float sum = 0, weight = 0, w = 1;
    for (int o = 0, cell = coarsest; o < count && cell >= 1; ++o, cell /= 2, w *= 0.5f) {
        sum += w * smoothNoise(float(x), float(y), cell, seed + o, size);
        weight += w;
    }
    return sum / weight;
}

void asphalt(int x, int y, uint8_t* p) {
    float n = fractal(x, y, 7);
    float v = 0.22f + 0.12f * n;
    put(p, v, v, v * 1.03f);
}

// `name` is one of those registered below.
void drawSurface(std::string_view name, Pixels& out) {
    const int S = kSurface;
    if (name == "asphalt") {
        fill(out, asphalt);
    } else if (name == "tarmac") {
        // The lot's surface, a tile every few metres: fine grit, worn patches, oil stains
        // and a few cracks, so the eye reads distance and speed over it.
        constexpr int T = 512;
        fill(out, [](int x, int y, uint8_t* p) {
            float grit = hash(x, y, 41) * 0.6f + 0.4f * hash(x / 2, y / 2, 42);
            float patch = octaves(x, y, T, 43, 128, 4);
            float stain = smoothNoise(float(x), float(y), 64, 47, T);
            float crack = std::abs(octaves(x, y, T, 51, 64, 3) - 0.5f);
            float cracked = smoothNoise(float(x), float(y), 128, 53, T);
            float v = 0.21f + 0.05f * patch + 0.05f * grit;
            v *= 1.0f - 0.12f * std::clamp((stain - 0.72f) * 6.0f, 0.0f, 1.0f);
            if (cracked > 0.7f && crack < 0.004f) v *= 0.8f;
            put(p, v, v * 1.01f, v * 1.05f);
        }, T);
    } else if (name == "clouds") {
        // Cloud density, 0..1 in every channel; the sky thresholds it by the cover.
        constexpr int T = 256;
        fill(out, [](int x, int y, uint8_t* p) {
            float n = octaves(x, y, T, 61, 64, 5);
            float v = std::clamp((n - 0.3f) * 1.8f, 0.0f, 1.0f);
            put(p, v, v, v);
        }, T);
    } else if (name == "paving") {
        // Square slabs with dark joints.
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 71);
            float slab = hash(x / 64, y / 64, 73);
            bool joint = (x % 64) < 2 || (y % 64) < 2;
            float v = joint ? 0.35f : 0.6f + 0.08f * slab + 0.08f * n;
            put(p, v, v * 0.98f, v * 0.94f);
        });
    } else if (name == "quay") {
        // Weathered concrete in large cast panels.
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 81);
            float panel = hash(x / 128, y / 128, 83);
            bool joint = (x % 128) < 2 || (y % 128) < 2;
            float v = joint ? 0.38f : 0.55f + 0.06f * panel + 0.1f * n;
            put(p, v, v, v * 0.97f);
        });
    } else if (name == "water") {
        // Ripples on dark sea water.
        fill(out, [](int x, int y, uint8_t* p) {
            float n = octaves(x, y, kSurface, 91, 32, 4);
            float v = 0.5f + 0.5f * n;
            put(p, 0.12f * v, 0.28f * v, 0.36f * v);
        });
    } else if (name == "lanes") {
        // Dashed centre line along v, solid edge lines.
        fill(out, [S](int x, int y, uint8_t* p) {
            asphalt(x, y, p);
            bool centre = std::abs(x - S / 2) < 4 && (y % 128) < 80;
            bool edge = x < 8 || x >= S - 8;
            if (centre || edge) put(p, 0.92f, 0.92f, 0.88f);
        });
    } else if (name == "bays") {
        // One parking bay per tile: side lines and a back line.
        fill(out, [S](int x, int y, uint8_t* p) {
            asphalt(x, y, p);
            bool side = x < 6 || x >= S - 6;
            bool back = y < 6;
            if (side || back) put(p, 0.95f, 0.95f, 0.95f);
        });
    } else if (name == "grass") {
        // Mown grass: blades over larger light and dark patches.
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 3);
            float patch = smoothNoise(float(x), float(y), 64, 4);
            float v = 0.75f + 0.25f * n + 0.15f * (patch - 0.5f);
            put(p, 0.2f * v, 0.36f * v, 0.13f * v);
        });
    } else if (name == "snow") {
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 11);
            float v = 0.86f + 0.12f * n;
            put(p, v, v, std::min(1.0f, v + 0.04f));
        });
    } else if (name == "snow_verge") {
        // Wind-packed snow beside the road: long soft ripples with blue shade in their
        // hollows, and a glint here and there.
        constexpr int T = 256;
        fill(out, [](int x, int y, uint8_t* p) {
            float ripple = octaves(x / 2, y * 2, T, 111, 64, 3);
            float n = octaves(x, y, T, 113, 32, 4);
            float v = 0.84f + 0.1f * n + 0.06f * ripple;
            float shade = std::clamp((0.45f - ripple) * 2.0f, 0.0f, 1.0f) * 0.08f;
            if (hash(x, y, 117) > 0.997f) v = 1.0f;
            put(p, v - shade, v - shade * 0.5f, std::min(1.0f, v + 0.03f));
        }, T);
    } else if (name == "snow_road") {
        // Packed snow on the lot, bright (the road's colour greys it down), worn thin in
        // soft patches where the grey of the tarmac shows through.
        constexpr int T = 512;
        fill(out, [](int x, int y, uint8_t* p) {
            float n = octaves(x, y, T, 121, 128, 5);
            float worn = octaves(x, y, T, 123, 128, 4);
            float grit = hash(x, y, 127);
            float bare = std::clamp((worn - 0.58f) * 3.0f, 0.0f, 0.75f);
            float snow = 0.9f + 0.08f * n + 0.03f * grit;
            float tar = 0.55f + 0.08f * grit;
            float v = snow + (tar - snow) * bare;
            put(p, v, v, std::min(1.0f, v * 1.04f));
        }, T);
    } else if (name == "forest_road") {
        // A forest track of packed earth and gravel, bright (the road's colour darkens
        // it), with pale stones and darker ruts of mud.
        constexpr int T = 512;
        fill(out, [](int x, int y, uint8_t* p) {
            float n = octaves(x, y, T, 131, 128, 5);
            float stones = hash(x / 3, y / 3, 133);
            float mud = octaves(x, y, T, 137, 64, 3);
            float v = 0.85f + 0.25f * n;
            if (stones > 0.93f) v += 0.35f;
            v *= 1.0f - 0.3f * std::clamp((mud - 0.6f) * 5.0f, 0.0f, 1.0f);
            put(p, 0.95f * v, 0.78f * v, 0.56f * v);
        }, T);
    } else if (name == "forest_floor") {
        // The woods' floor: moss in wide patches among fallen needles, with twigs.
        constexpr int T = 256;
        fill(out, [](int x, int y, uint8_t* p) {
            float moss = octaves(x, y, T, 141, 128, 4);
            float n = fractal(x, y, 143);
            float k = std::clamp((moss - 0.4f) * 3.0f, 0.0f, 1.0f);
            float v = 0.75f + 0.35f * n;
            float r = (0.3f + (0.17f - 0.3f) * k) * v, g = (0.22f + (0.3f - 0.22f) * k) * v,
                  b = (0.13f + (0.1f - 0.13f) * k) * v;
            if (hash(x / 2, y, 147) > 0.985f) r = 0.4f, g = 0.28f, b = 0.16f;
            put(p, r, g, b);
        }, T);
    } else if (name == "flake") {
        // A snowflake seen from afar: a soft white disc.
        constexpr int T = 64;
        fill(out, [](int x, int y, uint8_t* p) {
            float u = (float(x) + 0.5f) / float(T) * 2 - 1, v = (float(y) + 0.5f) / float(T) * 2 - 1;
            float a = std::clamp(1.0f - std::hypot(u, v), 0.0f, 1.0f);
            put(p, 1, 1, 1, std::min(1.0f, a * a * 2.5f));
        }, T);
    } else if (name == "stripes") {
        fill(out, [S](int x, int y, uint8_t* p) {
            bool red = ((x + y) % (S / 2)) < S / 4;
            if (red) put(p, 0.85f, 0.1f, 0.08f);
            else put(p, 0.95f, 0.95f, 0.95f);
        });
    } else if (name == "concrete") {
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 5);
            float v = 0.62f + 0.12f * n;
            put(p, v, v, v * 0.97f);
        });
    } else if (name == "building" || name == "building_night") {
        // Facade: four rows of four windows in a plaster wall, a tile every 12 m. At night
        // the walls are dark and some windows lit (the material's own light shows them).
        const bool night = name == "building_night";
        fill(out, [night](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 13);
            int cx = x % 64, cy = y % 64;
            bool window = cx >= 12 && cx < 52 && cy >= 14 && cy < 46;
            bool frame = window && (cx == 31 || cx == 32 || cy == 30);
            float lit = hash(x / 64, y / 64, 17) > (night ? 0.55f : 0.8f) ? 1.0f : 0.0f;
            if (window && !frame) {
                float sky = 0.25f + 0.25f * float(cy - 14) / 32.0f;
                if (night) put(p, 0.9f * lit + 0.04f, 0.75f * lit + 0.05f, 0.45f * lit + 0.08f);
                else put(p, sky + 0.35f * lit, sky + 0.3f * lit + 0.05f, sky + 0.12f * lit + 0.15f);
            } else if (frame) {
                put(p, night ? 0.05f : 0.85f, night ? 0.05f : 0.85f, night ? 0.06f : 0.85f);
            } else {
                float v = (night ? 0.06f : 0.78f) + (night ? 0.02f : 0.1f) * n;
                bool ledge = cy >= 46 && cy < 50;
                if (ledge) v *= night ? 1.0f : 0.85f;
                put(p, v, v * 0.96f, v * 0.9f);
            }
        });
    } else if (name == "glass" || name == "glass_night") {
        // Curtain wall: blue-grey panes between mullions; at night some floors lit.
        const bool night = name == "glass_night";
        fill(out, [night](int x, int y, uint8_t* p) {
            int cx = x % 32, cy = y % 48;
            bool mullion = cx < 2 || cy < 3;
            float n = smoothNoise(float(x), float(y), 64, 19);
            float lit = hash(0, y / 48, 23) > 0.5f ? 1.0f : 0.2f;
            if (mullion) put(p, night ? 0.05f : 0.6f, night ? 0.05f : 0.62f, night ? 0.06f : 0.66f);
            else if (night) put(p, 0.6f * lit, 0.62f * lit, 0.55f * lit);
            else put(p, 0.3f + 0.25f * n, 0.4f + 0.25f * n, 0.5f + 0.2f * n);
        });
    } else if (name == "cladding" || name == "container") {
        // Corrugated sheet: vertical ribs, weathered.
        const int period = name == "container" ? 16 : 24;
        fill(out, [period](int x, int y, uint8_t* p) {
            float rib = 0.5f + 0.5f * std::cos(float(x % period) / float(period) * 6.2832f);
            float n = fractal(x, y, 29);
            float v = 0.75f + 0.2f * rib + 0.1f * (n - 0.5f);
            put(p, v, v, v);
        });
    } else if (name == "beam") {
        // Headlights on the ground: a fan from the car (v = 0) widening and fading ahead.
        fill(out, [S](int x, int y, uint8_t* p) {
            float u = (float(x) + 0.5f) / float(S) - 0.5f, v = (float(y) + 0.5f) / float(S);
            float half = 0.1f + 0.36f * v;
            float across = std::clamp((half - std::abs(u)) / 0.12f, 0.0f, 1.0f);
            float along = std::clamp(v / 0.08f, 0.0f, 1.0f) * std::pow(1.0f - v, 1.4f);
            float k = across * along;
            put(p, k, k, k, k);
        });
    } else if (name == "glow") {
        // A pool of light: bright in the middle, fading to nothing at the edge.
        fill(out, [S](int x, int y, uint8_t* p) {
            float dx = (float(x) + 0.5f) / float(S) * 2 - 1, dy = (float(y) + 0.5f) / float(S) * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float v = std::clamp(1.0f - r, 0.0f, 1.0f);
            v = v * v * (3 - 2 * v);
            put(p, v, v, v, v);
        });
    } else if (name == "tree") {
        // Leaves: dark and light greens in clumps.
        fill(out, [](int x, int y, uint8_t* p) {
            float n = 0.6f * smoothNoise(float(x), float(y), 16, 21) + 0.4f * hash(x, y, 22);
            put(p, 0.5f + 0.3f * n, 0.75f + 0.35f * n, 0.45f + 0.2f * n);
        });
    } else if (name == "lamp") {
        // Painted metal with a light band at the top of each tile.
        fill(out, [S](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 31);
            if (y < S / 8) put(p, 1, 0.95f, 0.75f);
            else put(p, 0.85f + 0.1f * n, 0.85f + 0.1f * n, 0.9f + 0.1f * n);
        });
    } else if (name == "contact_shadow") {
        // Black, opaque in the middle and fading out well before the edge: the soft shadow
        // a car casts right under itself.
        fill(out, [S](int x, int y, uint8_t* p) {
            float u = (float(x) + 0.5f) / float(S) * 2 - 1, v = (float(y) + 0.5f) / float(S) * 2 - 1;
            float r = std::hypot(u, v);
            float t = std::clamp((0.95f - r) / 0.6f, 0.0f, 1.0f);
            put(p, 0, 0, 0, t * t * (3 - 2 * t));
        });
    } else if (name == "checker") {
        fill(out, [](int x, int y, uint8_t* p) {
            float v = ((x / 32 + y / 32) % 2) ? 0.9f : 0.15f;
            put(p, v, v, v);
        });
    }
}

}  // namespace

void registerSurfaceTextures() {
    for (const char* name : {"asphalt", "tarmac", "clouds", "paving", "quay", "water", "lanes", "bays", "grass", "snow",
                             "snow_verge", "snow_road", "forest_road", "forest_floor", "flake",
                             "stripes", "concrete", "building", "building_night", "glass", "glass_night", "cladding",
                             "container", "glow", "beam", "tree", "lamp", "checker", "contact_shadow"})
        pictures::addSurface(name, [name](Pixels& out) { drawSurface(name, out); });
}

}  // namespace ts::content
