/*
 * Brings the stored effects and engine volumes to their sound groups and ties each assigned slider
 * to its group and its key. Stored volumes are whole percents, while groups and sliders use 0 to
 * 1.
 */
#include "gameplay/SoundVolumes.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "gameplay/PrefKeys.h"
#include "platform/Engine.h"
#include "platform/Prefs.h"

namespace {

// A stored volume as 0..1; values a damaged store might hold are clamped.
float stored(std::string_view key) { return float(std::clamp(ts::Prefs::getInt(key, 100), 0, 100)) / 100.0f; }

// The listener keeps the key's view and the group pointer, so both must refer to text that
// outlives the slider, as the constants passed here do.
void hook(ts::ScrollBar* bar, std::string_view key, const char* group) {
    if (!bar) return;
    // Set before this listener is added, so showing the stored value does not run it.
    bar->setValue(stored(key));
    bar->onValueChanged.push_back([key, group](float v) {
        ts::Audio::setGroupVolume(group, v);
        // The group follows the slider exactly while the store is rounded: 0.456 is heard as 0.456
        // and kept as 46.
        int percent = int(std::lround(v * 100));
        if (percent != ts::Prefs::getInt(key, 100)) ts::Prefs::setInt(key, percent);  // one write a step, not a frame
    });
}

}  // namespace

void SoundVolumes::apply() {
    ts::Audio::setGroupVolume(kEffectsGroup, stored(prefkeys::kEffectsVolume));
    ts::Audio::setGroupVolume(kEngineGroup, stored(prefkeys::kEngineVolume));
}

void SoundVolumes::wake() {
    apply();
    hook(effects, prefkeys::kEffectsVolume, kEffectsGroup);
    hook(engine, prefkeys::kEngineVolume, kEngineGroup);
}
