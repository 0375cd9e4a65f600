#pragma once
// What the passes of one frame share: where "the screen" is, and what the renderer
// collected from the scene (enabled mesh renderers with a mesh, cameras in depth
// order, lights, particle fields).
#include <epoxy/gl.h>

#include <vector>

#include "platform/Rendering.h"

namespace ts::render {

struct Screen {
    GLuint fbo = 0;  // 0: the window's
    int width = 1280, height = 720;
};

struct Frame {
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<const Light*> lights;
    std::vector<const ParticleField*> particles;
    bool empty() const { return renderers.empty() && cameras.empty(); }
    void clear() {
        renderers.clear();
        cameras.clear();
        lights.clear();
        particles.clear();
    }
};

}  // namespace ts::render
