#pragma once
// Offscreen rendering for headless runs and tests: a hidden window on SDL's
// offscreen video driver (EGL with Mesa's software renderer), made on first use.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"

namespace ts::render {

class Offscreen {
public:
    // Renders the runtime's scene once at width x height and writes a PNG. On failure
    // returns false and says why in `error` (and the log).
    static bool capture(Runtime& rt, const std::string& path, int width = 1280, int height = 720,
                        std::string* error = nullptr);
    // The same into memory: RGBA rows from the top.
    static bool renderPixels(Runtime& rt, int width, int height, std::vector<uint8_t>& rgba,
                             std::string* error = nullptr);
    // Makes the context and renderer if needed; nullptr (and why) when no GL context can be made.
    static Renderer* renderer(int width, int height, std::string* error = nullptr);
    // Releases the context (the next call makes a new one).
    static void shutdown();
    // "OpenGL ES 3.2 Mesa ... on llvmpipe ..." once a context exists.
    static std::string description();
};

}  // namespace ts::render
