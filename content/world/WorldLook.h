#pragma once
// How each setting of the world looks: the sky, clouds and fog, the sun (or the moon),
// the light of the sky, and the surfaces of the yard and the course ground. Which level
// is set where comes from the world table of game.json (GameConfig::worldAt).
#include <string>

#include "content/GameConfig.h"
#include "platform/Math.h"
#include "platform/Rendering.h"

namespace ts::content {

struct WorldLook {
    Color zenith;             // the sky straight up
    Atmosphere air;           // horizon, clouds, fog
    Vec3 sunAngles;           // euler degrees of the directional light
    Color sunColour;
    float sunIntensity = 1;
    Color ambient;            // light of the sky
    std::string yardTexture;  // surface around the course ground, one tile every yardTile metres
    Color yardColour;
    float yardTile = 8;
    bool night = false;       // lamps lit, headlights on
};

const WorldLook& worldLook(WorldSetting setting);

// Makes `look` the scene's: sky material, ambient light and atmosphere (the quality
// settings of the ads manager are left as they are).
void applyWorldLook(const WorldLook& look);
// Back to the plain daylight of scenes without a world (the menu).
void clearWorldLook();

}  // namespace ts::content
