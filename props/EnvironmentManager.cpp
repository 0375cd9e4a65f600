/*
 * Writes the chosen setting onto shared materials and scenery groups, again each frame. Until the
 * five references complete() tests are assigned, update() changes nothing. start() runs without
 * that guard and so tests its own pointers. ForestEnvirement() leaves the snow scenery as it is,
 * so update() pairs it with hideSnowEniverment().
 */
#include "props/EnvironmentManager.h"

#include "platform/Log.h"

using namespace ts;

// Names only the first gap in the order tested. Once warned_ is set no later gap is logged, but
// the result is worked out afresh on each call, so the dressing starts as soon as the last
// reference is assigned.
bool EnvironmentManager::complete() {
    const char* missing = !Road                       ? "Road"
                          : !RoadSides                ? "RoadSides"
                          : !SnowFall                 ? "SnowFall"
                          : !SnowEnvirementEelemets   ? "SnowEnvirementEelemets"
                          : !ForestEnvirementElements ? "ForestEnvirementElements"
                                                      : nullptr;
    if (missing && !warned_) Log::error("EnvironmentManager on " + object().path() + " has no " + missing);
    warned_ = warned_ || missing;
    return !missing;
}

void EnvironmentManager::start() {
    if (SnowFall) SnowFall->setActive(false);
    if (SnowSkyBox) RenderSettings::skybox = SnowSkyBox;
}

void EnvironmentManager::update() {
    if (!complete()) return;
    if (EnvirementName == EName::Snow) {
        SnowEnvirement();
        ForestEnvirementElements->setActive(false);
    } else {
        ForestEnvirement();
        hideSnowEniverment();
    }
}

void EnvironmentManager::onDisable() { Log::info("script was removed"); }

void EnvironmentManager::SnowEnvirement() {
    if (!complete()) return;
    SnowFall->setActive(true);
    Road->mainTexture = SnowRoadTexture;
    Road->colour = kSnowRoad;
    RoadSides->mainTexture = SnowTexture;
    SnowEnvirementEelemets->setActive(true);
}

void EnvironmentManager::ForestEnvirement() {
    if (!complete()) return;
    Road->mainTexture = ForestRoadTexture;
    Road->colour = kForestRoad;
    RoadSides->mainTexture = ForestSideTexture;
    ForestEnvirementElements->setActive(true);
}

void EnvironmentManager::hideSnowEniverment() {
    if (!complete()) return;
    SnowFall->setActive(false);
    SnowEnvirementEelemets->setActive(false);
}
