#pragma once
// The volumes of the effects and of the engine, kept in the saved state ("effectsVolume",
// "engineVolume", 0..100) apart from the sound switch ("sound"), which still silences all.
// On wake the stored volumes reach the sound groups; with sliders (the menu's settings)
// they show them, and moving one changes and stores its volume.
#include "platform/Component.h"
#include "platform/Widgets.h"

class SoundVolumes : public ts::Component {
public:
    static constexpr const char* kEffectsGroup = "effects";
    static constexpr const char* kEngineGroup = "engine";

    // Set in the scene, where there are sliders.
    ts::ScrollBar* effects = nullptr;
    ts::ScrollBar* engine = nullptr;

    void wake() override;
    // The stored volumes to the sound groups.
    static void apply();
};
