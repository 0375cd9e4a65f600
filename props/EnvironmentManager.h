#pragma once
// Dresses a course as snow or forest. Start-up hides the falling snow and sets the
// snow sky; every frame then applies the chosen setting again (so a change of
// `EnvirementName` shows from the next frame): the road and verge textures and the
// road colour on the shared materials, and which scenery groups are active. The
// forest setting keeps the sky start-up set.
#include <string>

#include "platform/Component.h"
#include "platform/Rendering.h"
#include "props/EName.h"

class EnvironmentManager : public ts::Component {
public:
    static constexpr ts::Color kSnowRoad{0.55f, 0.55f, 0.55f, 1};
    static constexpr ts::Color kForestRoad{0.4f, 0.4f, 0.4f, 1};

    EName EnvirementName = EName::Snow;
    ts::MaterialRef SnowSkyBox, ForestSkyBox;
    ts::MaterialRef RoadSides, Road;
    std::string SnowTexture, SnowRoadTexture, ForestRoadTexture, ForestSideTexture;
    ts::SceneObject* SnowEnvirementEelemets = nullptr;
    ts::SceneObject* SnowFall = nullptr;
    ts::SceneObject* ForestEnvirementElements = nullptr;

    void start() override;
    void update() override;
    void onDisable() override;

    void SnowEnvirement();
    void ForestEnvirement();
    void hideSnowEniverment();

private:
    // Whether every reference the setting needs is assigned; logs the first gap once.
    bool complete();
    bool warned_ = false;
};
