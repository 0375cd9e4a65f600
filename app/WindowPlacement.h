#pragma once
// Where the game window goes, how big it is and whether it fills the screen, kept in the
// saved state between runs ("windowWidth", "windowHeight", "windowX", "windowY",
// "windowFullscreen"). Values out of range read as the defaults.
#include "engine/store/PreferenceStore.h"

namespace ts {

struct WindowPlacement {
    static constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;
    int width = 1280, height = 720;  // desktop units, of the window when not fullscreen
    int x = -1, y = -1;              // top left on the desktop; -1: centred
    bool fullscreen = false;

    static WindowPlacement load(const PreferenceStore& store);
    // Writes what differs from the stored placement, as one group.
    void save(PreferenceStore& store) const;
    bool operator==(const WindowPlacement&) const = default;
};

}  // namespace ts
