// The windowed runner on SDL's offscreen video driver (no display needed).
#include "app/Windowed.h"

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/Renderer.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Meshes.h"
#include "platform/Rendering.h"

namespace ts {
namespace {

// Draws one box for six frames, with the context lost at frame 3, and holds every later frame to
// the figures of frame 1.
TEST(Windowed, ALostContextIsMadeAgainAndTheNextFrameDraws) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto& box = createObject("Box");
    auto& r = box.add<MeshRenderer>();
    r.mesh = std::make_shared<Mesh>(meshes::box(Vec3(1.0f)));
    auto m = std::make_shared<Material>();
    m->colour = {0.9f, 0.1f, 0.1f, 1};
    r.setSharedMaterial(m);
    auto& cam = createObject("Camera");
    // Stands back along -Z, so that the box at the origin is in front of it.
    cam.setPosition({0, 1, -4});
    cam.add<Camera>();

    WindowOptions w;
    w.maxFrames = 6;
    w.loseContextAtFrame = 3;
    std::vector<int> draws;
    std::vector<size_t> meshes;
    std::vector<GLenum> errors;
    w.afterFrame = [&] {
        // Looked up in each frame instead of being kept across the loss of the context.
        auto* r = render::Renderer::active();  // none yet after the first frame
        draws.push_back(r ? r->lastFrame().drawCalls : 0);
        meshes.push_back(r ? r->meshesOnGpu() : 0);
        // Reading the error also clears it, so an error is not counted again in the next frame.
        errors.push_back(glGetError());
    };
    int rc = runWindowed(rt, w);
    if (rc == 3) GTEST_SKIP() << "no window with a GL context can be opened here";
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[0], 0);  // the first frame shows the backdrop's colour alone
    EXPECT_GT(draws[1], 0);
    // Frame 1 is the first with the box drawn and so the reference; frames 2 to 5 lie on both
    // sides of the loss.
    for (size_t i = 1; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i], draws[1]) << "frame " << i;
        EXPECT_EQ(meshes[i], meshes[1]) << "frame " << i << ": the box is on the GPU again";
        EXPECT_EQ(errors[i], GLenum(GL_NO_ERROR)) << "frame " << i;
    }
}

}  // namespace
}  // namespace ts
