#pragma once
// How each setting of the world looks: the sky, clouds and fog, the sun (or the moon),
// the light of the sky, and the surfaces of the yard and the course ground. Which level
// is set where comes from the world table of game.json (GameConfig::worldAt).
#include <string>

#include "content/GameConfig.h"
#include "platform/Math.h"
#include "platform/RenderSettings.h"
#include "props/EName.h"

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

// `look` under a dressing: snow brings a white haze, heavy cloud and light thrown back
// from the ground; forest a grey-green mist under cloud, the sun through the trees. At
// night only the haze and mist are tinted.
WorldLook dressedLook(const WorldLook& look, EName dressing);
// The sky (zenith) the environment manager sets at start-up, in either dressing: a pale
// winter sky by day, a dark one at night. The forest's own sky is the setting's, a little
// greener; it is held but never applied.
Color snowSky(const WorldLook& look);
Color forestSky(const WorldLook& look);

// Makes `look` the scene's: sky material, ambient light and atmosphere (the quality
// settings of the ads manager are left as they are).
void applyWorldLook(const WorldLook& look);
// Back to the plain daylight of scenes without a world (the menu).
void clearWorldLook();

}  // namespace ts::content
