/*
 * Draws a runtime's scene into a framebuffer of the requested size and returns it as pixels or
 * writes it as a PNG. One process-wide State holds the hidden window, the renderer and the
 * framebuffer, and all calls share it. Each picture goes through renderer(), which makes the
 * context on first use, makes it current and fits the framebuffer; capture builds on renderPixels,
 * which builds on that. After shutdown the next picture starts again from an empty State.
 */
#include "engine/media/Offscreen.h"

#include <epoxy/gl.h>

#include <memory>

#include "engine/media/GlWindow.h"
#include "platform/Log.h"

namespace ts::render {

namespace {
struct State {
    std::unique_ptr<media::GlWindow> window;
    std::unique_ptr<Renderer> renderer;
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    // Why the context or renderer could not be made; once set it is kept, and later calls report
    // it again.
    std::string failure;
};
// Kept to the end of the process: tearing the GL driver down at exit is slow and
// leaves the driver's own allocations behind for leak checkers.
State& state() {
    static State* s = new State;
    return *s;
}

// Needs the context current and the renderer made. A call with the same size keeps the buffers;
// another size replaces all three objects and tells the renderer.
void sizeTarget(State& s, int w, int h) {
    if (s.fbo && s.width == w && s.height == h) return;
    if (s.fbo) {
        glDeleteFramebuffers(1, &s.fbo);
        glDeleteRenderbuffers(1, &s.colour);
        glDeleteRenderbuffers(1, &s.depth);
    }
    glGenRenderbuffers(1, &s.colour);
    glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &s.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    s.width = w;
    s.height = h;
    s.renderer->setScreen(s.fbo, w, h);
}
}  // namespace

Renderer* Offscreen::renderer(int width, int height, std::string* error) {
    State& s = state();
    // Checked before anything is made, and not stored as a failure, so a later call with a good
    // size still works. At the 8192 limit the colour buffer alone takes 256 MiB.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        if (error) *error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return nullptr;
    }
    if (!s.window) {
        if (!s.failure.empty()) {  // do not retry a context that could not be made
            if (error) *error = s.failure;
            return nullptr;
        }
        media::WindowOptions opt;
        opt.width = 64;
        opt.height = 64;
        opt.hidden = true;
        opt.resizable = false;
        opt.vsync = false;
        opt.offscreen = true;  // never shows a window, with or without a display
        std::string why;
        s.window = media::GlWindow::open(opt, why);
        if (!s.window) {
            s.failure = "offscreen rendering is not available: " + why;
            if (error) *error = s.failure;
            return nullptr;
        }
        try {
            s.renderer = std::make_unique<Renderer>(s.window->gles());
        } catch (const std::exception& e) {
            s.failure = std::string("offscreen renderer: ") + e.what();
            // A window left here would make the next call skip this block and return a null
            // renderer without a reason.
            s.window.reset();
            if (error) *error = s.failure;
            return nullptr;
        }
    }
    // GL calls act on the current context, and another may have been made current since the last
    // picture.
    s.window->makeCurrent();
    sizeTarget(s, width, height);
    return s.renderer.get();
}

bool Offscreen::renderPixels(Runtime& rt, int width, int height, std::vector<uint8_t>& rgba, std::string* error) {
    // render() is given no runtime, so `rt` serves only for this identity check.
    if (&Runtime::current() != &rt) {
        if (error) *error = "the runtime to draw is not the current one";
        return false;
    }
    Renderer* r = renderer(width, height, error);
    if (!r) return false;
    r->render();
    int w = 0, h = 0;
    if (!r->readScreen(w, h, rgba)) {
        if (error) *error = "could not read the offscreen picture back";
        return false;
    }
    return true;
}

bool Offscreen::capture(Runtime& rt, const std::string& path, int width, int height, std::string* error) {
    std::vector<uint8_t> px;
    // Kept locally so the reason reaches the log even when the caller passes no `error`.
    std::string why;
    if (!renderPixels(rt, width, height, px, &why)) {
        Log::error("screenshot " + path + ": " + why);
        if (error) *error = why;
        return false;
    }
    if (!writePng(path, width, height, px)) {
        if (error) *error = "could not write " + path;
        return false;
    }
    return true;
}

// GL objects go first, while their context still exists, then the renderer, then the window.
// Zeroing the ids and size makes sizeTarget build afresh in a new context. Does nothing harmful
// before first use.
void Offscreen::shutdown() {
    State& s = state();
    if (s.window) s.window->makeCurrent();
    if (s.fbo) {
        glDeleteFramebuffers(1, &s.fbo);
        glDeleteRenderbuffers(1, &s.colour);
        glDeleteRenderbuffers(1, &s.depth);
    }
    s.renderer.reset();
    s.window.reset();
    s.fbo = s.colour = s.depth = 0;
    s.width = s.height = 0;
}

// Makes no context itself, so it is empty before the first picture and after shutdown.
std::string Offscreen::description() { return state().window ? state().window->description() : std::string(); }

}  // namespace ts::render
