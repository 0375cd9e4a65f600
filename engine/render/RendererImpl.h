#pragma once
// The renderer's state: the programs, the GPU cache and the two passes, with what one
// frame collected from the scene and where the screen is.
#include <unordered_map>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/InterfacePass.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScenePass.h"
#include "engine/render/Shaders.h"

namespace ts::render {

struct Renderer::Impl {
    explicit Impl(bool gles);

    // The enabled mesh renderers, cameras (in depth order) and lights of the scene.
    void collect();
    // Whether a camera that draws every few frames draws this frame; `turn` spreads
    // such cameras over the frames.
    bool dueNow(const Camera& cam, int turn);

    Screen screen;
    const ui::Interaction* interaction = nullptr;
    FrameStats stats, last;
    Frame frame;
    Shaders shaders;
    GpuCache gpu;
    ScenePass scene;
    InterfacePass ui;
    // Cameras that draw every few frames: the frame each was last enabled in.
    long frameNo = 0;
    std::unordered_map<const Camera*, long> refresh;

    // The world snapshot: the screen halved step by step, the last step the picture
    // kWorldSnapshot.
    std::vector<RenderTextureRef> snapshot;
    // Makes the snapshot's textures for the screen's size (black until taken); true when
    // they were made anew.
    bool snapshotTargets();
    // Draws the screen cameras now and keeps the result as the snapshot.
    void takeSnapshot();
};

}  // namespace ts::render
