#include "content/world/WorldLook.h"

#include <algorithm>
#include <array>
#include <memory>

namespace ts::content {

namespace {

// Fog reaches half strength some 120 to 190 m out past its start and hides the yard's
// far edge; it takes the horizon's colour, so the ground runs into the sky.
Atmosphere air(Color horizon, float cover, Color clouds, float fogStart, float halfFog, float glow) {
    Atmosphere a;
    a.horizon = horizon;
    a.clouds = "clouds";
    a.cloudCover = cover;
    a.cloudColour = clouds;
    a.fogStart = fogStart;
    a.fogDensity = 1.0f / halfFog;
    a.fogColour = horizon;
    a.sunGlow = glow;
    return a;
}

const std::array<WorldLook, kWorldSettingCount>& looks() {
    static const std::array<WorldLook, kWorldSettingCount> l{{
        // Car park: a clear morning over a lot edged with grass.
        {{0.27f, 0.5f, 0.86f, 1},
         air({0.78f, 0.85f, 0.93f, 1}, 0.45f, {1, 1, 1, 1}, 30, 190, 0.5f),
         {48, -35, 0},
         {1, 0.96f, 0.88f, 1},
         1.15f,
         {0.42f, 0.45f, 0.52f, 1},
         "grass",
         {1, 1, 1, 1},
         6,
         false},
        // City block: hazier air, paved all round, the sun lower from the west.
        {{0.34f, 0.52f, 0.8f, 1},
         air({0.8f, 0.82f, 0.86f, 1}, 0.6f, {0.96f, 0.96f, 0.97f, 1}, 25, 160, 0.4f),
         {38, 62, 0},
         {1, 0.93f, 0.82f, 1},
         1.05f,
         {0.45f, 0.46f, 0.5f, 1},
         "paving",
         {1, 1, 1, 1},
         4,
         false},
        // Harbour: a cool, cloudy day on the quay.
        {{0.42f, 0.56f, 0.72f, 1},
         air({0.82f, 0.86f, 0.9f, 1}, 0.75f, {0.93f, 0.94f, 0.96f, 1}, 25, 150, 0.25f),
         {34, 150, 0},
         {0.95f, 0.97f, 1, 1},
         0.95f,
         {0.5f, 0.52f, 0.58f, 1},
         "quay",
         {1, 1, 1, 1},
         8,
         false},
        // Night: moonlight, dark haze, the lot under its lamps.
        {{0.015f, 0.025f, 0.07f, 1},
         air({0.09f, 0.11f, 0.18f, 1}, 0.3f, {0.13f, 0.14f, 0.2f, 1}, 15, 130, 0.2f),
         {58, -120, 0},
         {0.55f, 0.62f, 0.85f, 1},
         0.35f,
         {0.11f, 0.12f, 0.18f, 1},
         "grass",
         {0.55f, 0.6f, 0.7f, 1},
         6,
         true},
    }};
    return l;
}

}  // namespace

const WorldLook& worldLook(WorldSetting setting) { return looks()[size_t(setting)]; }

namespace {
Color mixed(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
}  // namespace

WorldLook dressedLook(const WorldLook& look, EName dressing) {
    WorldLook d = look;
    const bool snow = dressing == EName::Snow;
    const float k = look.night ? 0.3f : 1.0f;  // how far the air moves towards the dressing's
    const Color haze = snow ? Color{0.86f, 0.89f, 0.93f, 1} : Color{0.66f, 0.72f, 0.68f, 1};
    const Color nightHaze = snow ? Color{0.16f, 0.18f, 0.24f, 1} : Color{0.07f, 0.1f, 0.1f, 1};
    d.air.horizon = mixed(look.air.horizon, look.night ? nightHaze : haze, k);
    d.air.fogColour = d.air.horizon;
    d.air.cloudCover = std::max(look.air.cloudCover, snow ? 0.85f : 0.7f);
    d.air.cloudColour = mixed(look.air.cloudColour, snow ? Color{0.9f, 0.92f, 0.95f, 1} : Color{0.8f, 0.83f, 0.82f, 1}, k);
    d.air.fogDensity = look.air.fogDensity * (snow ? 1.5f : 1.3f);
    d.air.sunGlow = look.air.sunGlow * 0.5f;
    d.yardTile = std::max(look.yardTile, 10.0f);  // drifts and the woods' floor in wide tiles
    if (!look.night) {
        d.sunIntensity = look.sunIntensity * (snow ? 0.85f : 0.9f);
        d.ambient = snow ? mixed(look.ambient, {0.6f, 0.63f, 0.7f, 1}, 0.5f) : mixed(look.ambient, {0.36f, 0.42f, 0.36f, 1}, 0.5f);
    }
    return d;
}

Color snowSky(const WorldLook& look) {
    return look.night ? Color{0.03f, 0.04f, 0.075f, 1} : Color{0.62f, 0.67f, 0.74f, 1};
}

Color forestSky(const WorldLook& look) { return mixed(look.zenith, {0.3f, 0.5f, 0.45f, 1}, 0.25f); }

void applyWorldLook(const WorldLook& look) {
    auto sky = std::make_shared<Material>();
    sky->name = "sky";
    sky->colour = look.zenith;
    RenderSettings::skybox = sky;
    RenderSettings::ambient = look.ambient;
    RenderSettings::atmosphere = look.air;
}

void clearWorldLook() { RenderSettings::resetLook(); }

}  // namespace ts::content
