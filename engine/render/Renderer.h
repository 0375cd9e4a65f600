#pragma once
// The renderer: draws every enabled camera in depth order (into its render texture
// or the screen), then the interface. Needs a current OpenGL 3.3 core or OpenGL ES
// 3.0 context on the calling thread; one renderer per context.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"

namespace ts::render {

struct FrameStats {
    int drawCalls = 0;      // this frame (cameras, shadow pass and interface)
    int particleDraws = 0;  // of those, particle fields' (one per field and camera)
    int cameras = 0;        // camera passes, nested ones included
    int objectsDrawn = 0;   // mesh renderers that passed culling, summed over passes
    long triangles = 0;     // triangles sent to the rasteriser, shadow pass included
    long shadowTriangles = 0;  // of those, the shadow pass's
    double submitMs = 0;    // CPU time of the calling thread spent in render()
    double wallMs = 0;      // wall time of render(), waits for the GPU included
};

class Renderer : public System {
public:
    // gles: the context is OpenGL ES (shaders get the ES version line).
    explicit Renderer(bool gles);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Where "the screen" is: a framebuffer (0: the window's) and its size in pixels.
    void setScreen(unsigned framebuffer, int width, int height);
    int screenWidth() const;
    int screenHeight() const;
    // Pointer state for pressed looks and the open drop-down list (may be null).
    void setInteraction(const ui::Interaction* i);

    void render() override;  // System hook, step 8: one whole frame
    void objectDestroyed(SceneObject& obj) override;

    // Reads the screen back (after render()) as RGBA rows from the top.
    bool readScreen(int& width, int& height, std::vector<uint8_t>& rgba);
    // render() then writes the screen as a PNG. False (with a log line) on failure.
    bool saveScreenshot(const std::string& path);

    const FrameStats& lastFrame() const;
    // Width of the base level of a generated texture as uploaded now (after the
    // texture-quality limit), making it if needed; 0 for an unknown name.
    int textureWidth(const std::string& name);
    // Meshes with buffers on the GPU now (those of gone meshes are freed now and then).
    size_t meshesOnGpu() const;
    // The renderer of the current thread's context, or nullptr.
    static Renderer* active();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA rows (from the top) as a PNG. False on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ts::render
