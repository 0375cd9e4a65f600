#pragma once
// The scene-wide look the renderer reads each frame: the sky, the ambient light, the air
// and the quality settings. Plain data: code that only sets them needs no components.
#include <string>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace ts {

// The air of a scene: sky towards the horizon, clouds, fog and the sun's glow. The sky
// at the zenith is the sky material's colour (Skybox, RenderSettings::skybox).
struct Atmosphere {
    Color horizon{0, 0, 0, 0};     // alpha 0: a pale mix of the zenith
    std::string clouds;            // surface texture of the cloud layer; empty: none
    float cloudCover = 0;          // 0 clear .. 1 overcast
    Color cloudColour{1, 1, 1, 1};
    float fogDensity = 0;          // per metre past fogStart; 0: clear air
    float fogStart = 0;            // metres from the eye
    Color fogColour{0.8f, 0.85f, 0.9f, 1};
    float sunGlow = 0.4f;          // halo around the sun in the sky, 0..1
    float shadowDistance = 45;     // metres of the view that get sun shadows
};

// Scene-wide render settings and the quality settings.
struct RenderSettings {
    static inline MaterialRef skybox;                  // sky of cameras without a Skybox
    static inline Color ambient{0.35f, 0.37f, 0.42f, 1};
    static inline int pixelLightCount = 4;             // point and spot lights lit per pixel
    static inline int textureLimit = 0;                // top mip levels skipped (0: full size)
    static inline bool shadows = true;
    static inline bool invertCulling = false;          // flips the winding for all draws
    // The interface font, a file in the game's data folder ("fonts/DejaVuSans.ttf");
    // empty: the first .ttf of its fonts/ folder. $TS_FONT overrides either.
    static inline std::string font;
    static inline Atmosphere atmosphere;
    // The look back to plain daylight: sky, ambient light, atmosphere.
    static void resetLook() {
        skybox.reset();
        ambient = {0.35f, 0.37f, 0.42f, 1};
        atmosphere = {};
    }
    static void reset() {
        resetLook();
        font.clear();
        pixelLightCount = 4;
        textureLimit = 0;
        shadows = true;
        invertCulling = false;
    }
};

}  // namespace ts
