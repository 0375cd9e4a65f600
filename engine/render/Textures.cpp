#include "engine/render/Textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ts::render {
namespace {

constexpr int kSurface = 256;
constexpr float kPi = 3.14159265358979f;

// Small deterministic value noise.
float hash(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}
float smoothNoise(float x, float y, int cell, int seed) {
    // Tiles: cell coordinates wrap at kSurface / cell.
    int n = kSurface / cell;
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

void fill(Pixels& out, const std::function<void(int, int, uint8_t*)>& f) {
    out.resize(kSurface, kSurface);
    for (int y = 0; y < kSurface; ++y)
        for (int x = 0; x < kSurface; ++x) f(x, y, out.at(x, y));
}

void asphalt(int x, int y, uint8_t* p) {
    float n = fractal(x, y, 7);
    float v = 0.22f + 0.12f * n;
    put(p, v, v, v * 1.03f);
}

// Coverage of a signed distance (negative inside) with a one-pixel soft edge.
float cover(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }

void drawPicture(std::string_view name, Pixels& out, int s) {
    out.resize(s, s);
    float px = 1.0f / float(s);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            // Centred coordinates, -1..1, y up.
            float u = (float(x) + 0.5f) / float(s) * 2 - 1, v = 1 - (float(y) + 0.5f) / float(s) * 2;
            float a = 0, shade = 1;
            auto roundBox = [&](float hx, float hy, float r) {
                float qx = std::abs(u) - hx + r, qy = std::abs(v) - hy + r;
                float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
                return outside + std::min(std::max(qx, qy), 0.0f) - r;
            };
            float len = std::hypot(u, v);
            if (name == "white") {
                a = 1;
            } else if (name == "rounded") {
                a = cover(roundBox(1, 1, 0.25f), px * 2);
            } else if (name == "button") {
                a = cover(roundBox(1, 1, 0.35f), px * 2);
                shade = 0.85f + 0.15f * v;  // lit from above
            } else if (name == "circle") {
                a = cover(len - 1, px * 2);
            } else if (name == "pause") {
                float bar = std::min(roundBox(0.5f, 0.6f, 0.05f), 1.0f);
                float gap = std::abs(u) - 0.12f;  // cut the middle
                a = cover(std::max(bar, -gap), px * 2);
            } else if (name == "camera") {
                float body = roundBox(0.8f, 0.5f, 0.15f);
                float lens = len - 0.3f;
                float top = std::max(std::abs(u + 0.3f) - 0.25f, std::abs(v - 0.6f) - 0.12f);
                a = cover(std::min(body, top), px * 2) * (1 - cover(lens, px * 2) * 0.85f);
            } else if (name == "gear") {
                float ang = std::atan2(v, u);
                float teeth = 0.72f + 0.12f * (std::cos(ang * 8) > 0 ? 1.0f : 0.0f);
                a = cover(len - teeth, px * 2) * (1 - cover(len - 0.28f, px * 2));
            } else if (name == "sound" || name == "soundoff") {
                float box = std::max(std::abs(u + 0.55f) - 0.18f, std::abs(v) - 0.22f);
                float horn = std::max(std::abs(v) - (0.2f + (u + 0.35f) * 0.9f), std::max(-(u + 0.4f), u - 0.05f));
                float speaker = std::min(box, horn);
                float waves = 1e9f;
                if (name == "sound")
                    for (float r : {0.45f, 0.75f})
                        if (u > 0.1f) waves = std::min(waves, std::abs(std::hypot(u - 0.05f, v) - r) - 0.06f);
                float cross = 1e9f;
                if (name == "soundoff") {
                    float d1 = std::abs((u - 0.55f) - v) * 0.7071f, d2 = std::abs((u - 0.55f) + v) * 0.7071f;
                    float inBox = std::max(std::abs(u - 0.55f) - 0.3f, std::abs(v) - 0.3f);
                    cross = std::max(std::min(d1, d2) - 0.06f, inBox);
                }
                a = cover(std::min({speaker, waves, cross}), px * 2);
            } else if (name == "wheel") {
                float rim = std::abs(len - 0.82f) - 0.12f;
                float hub = len - 0.2f;
                float spokeH = std::max(std::abs(v) - 0.07f, len - 0.85f);
                float spokeV = std::max(std::abs(u) - 0.07f, std::max(-v - 0.85f, v));
                a = cover(std::min({rim, hub, spokeH, spokeV}), px * 2);
            } else if (name == "arrow") {
                float head = std::max(v - 0.9f + std::abs(u) * 1.2f, -v);  // triangle pointing up
                float shaft = std::max(std::abs(u) - 0.2f, std::max(v - 0.1f, -v - 0.8f));
                a = cover(std::min(head - 0.0f, shaft), px * 2);
            } else if (name == "pedal") {
                float pad = roundBox(0.6f, 0.9f, 0.2f);
                float groove = std::abs(std::fmod(v + 10.0f, 0.3f) - 0.15f) - 0.04f;
                a = cover(pad, px * 2) * (1 - 0.4f * cover(std::max(groove, std::abs(u) - 0.45f), px * 2));
            }
            put(out.at(x, y), shade, shade, shade, a);
        }
}

}  // namespace

std::vector<std::string> surfaceTextureNames() {
    return {"white", "asphalt", "lanes", "bays", "grass", "snow", "stripes", "concrete", "checker"};
}

std::vector<std::string> pictureNames() {
    return {"white", "rounded", "button", "circle", "pause", "camera", "gear", "sound", "soundoff", "wheel", "arrow",
            "pedal"};
}

bool surfaceTexture(std::string_view name, Pixels& out) {
    const int S = kSurface;
    if (name == "white") {
        fill(out, [](int, int, uint8_t* p) { put(p, 1, 1, 1); });
    } else if (name == "asphalt") {
        fill(out, asphalt);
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
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 3);
            put(p, 0.18f + 0.1f * n, 0.42f + 0.2f * n, 0.12f + 0.06f * n);
        });
    } else if (name == "snow") {
        fill(out, [](int x, int y, uint8_t* p) {
            float n = fractal(x, y, 11);
            float v = 0.86f + 0.12f * n;
            put(p, v, v, std::min(1.0f, v + 0.04f));
        });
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
    } else if (name == "checker") {
        fill(out, [](int x, int y, uint8_t* p) {
            float v = ((x / 32 + y / 32) % 2) ? 0.9f : 0.15f;
            put(p, v, v, v);
        });
    } else {
        return false;
    }
    return true;
}

bool picture(std::string_view name, Pixels& out, int size) {
    auto names = pictureNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return false;
    drawPicture(name, out, size);
    return true;
}

Pixels halve(const Pixels& p) {
    Pixels out;
    out.resize(std::max(1, p.width / 2), std::max(1, p.height / 2));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        int sx = std::min(p.width - 1, x * 2 + dx), sy = std::min(p.height - 1, y * 2 + dy);
                        sum += p.rgba[(size_t(sy) * size_t(p.width) + size_t(sx)) * 4 + size_t(c)];
                    }
                out.at(x, y)[c] = uint8_t(sum / 4);
            }
    return out;
}

}  // namespace ts::render
