/*
 * Opens an SDL window with an OpenGL context, trying desktop GL and OpenGL ES in turn, and paces
 * its frames. open() is the way to get a GlWindow: it starts SDL video, creates window and context
 * together, and leaves the context current. swap() shows a frame and holds the caller back through
 * two fences. Those fences belong to the context, so the destructor and recreateContext() delete
 * them before the context goes.
 */
#include "engine/media/GlWindow.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"

namespace ts::media {

// Starts SDL video only if it is not running yet and then stops it again, so a window already open
// is not disturbed. The driver is known only while video runs, so it is compared before the stop.
bool displayAvailable() {
    // SDL falls back to its offscreen driver where no display server answers; only a
    // driver that shows windows to someone counts.
    bool started = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shows = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shows;
}

namespace {
// Whether a window placed as asked shows enough of itself on a screen to be taken hold of
// (a saved placement may be on a screen that has gone since).
bool onSomeScreen(const WindowOptions& opt) {
    constexpr int kGrip = 64;  // desktop units of the window that must be on a screen, each way
    const SDL_Rect want{opt.x, opt.y, opt.width, opt.height};
    // A window smaller than the grip has to show its whole size, hence the min. One 1280 wide at x
    // 1900 shows 20 units on a screen 1920 wide, which is too little.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b{}, on{};
        if (SDL_GetDisplayBounds(i, &b) == 0 && SDL_IntersectRect(&want, &b, &on) &&
            on.w >= std::min(kGrip, want.w) && on.h >= std::min(kGrip, want.h))
            return true;
    }
    return false;
}
}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const WindowOptions& opt, std::string& error) {
    std::unique_ptr<GlWindow> w(new GlWindow);
    w->offscreen_ = opt.offscreen;
    // The override priority wins over a driver named in the environment. The hint is needed only
    // while video starts and is cleared right after, so it does not steer a later start.
    if (opt.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    int ok = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (opt.offscreen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, nullptr, SDL_HINT_OVERRIDE);
    if (ok != 0) {
        error = std::string("cannot start SDL video") + (opt.offscreen ? " (offscreen driver)" : "") + ": " +
                SDL_GetError();
        return nullptr;
    }
    // High-DPI screens draw at their full resolution; the input maps mouse positions from
    // window units to drawable pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opt.fullscreen) flags |= Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP);
    flags |= opt.hidden ? Uint32(SDL_WINDOW_HIDDEN) : Uint32(SDL_WINDOW_SHOWN);
    if (opt.resizable) flags |= Uint32(SDL_WINDOW_RESIZABLE);
    std::string reasons;
    // TS_GL=es tries OpenGL ES 3.0 first (to check the ES shaders on a desktop).
    const char* prefer = std::getenv("TS_GL");
    int first = prefer && std::string(prefer) == "es" ? 1 : 0;
    // Two attempts, in the order set by `first`: 0 gives core then ES, 1 gives ES then core. The
    // loop ends at the first context made, and `reasons` gathers what failed on the way.
    for (int n = 0; n < 2 && !w->context_; ++n) {
        int es = (first + n) % 2;
        // SDL keeps these attributes globally and reads them when the window is created, since
        // they decide its pixel format. They are therefore set before the window, and each attempt
        // gets a window of its own.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // A negative coordinate centres its own axis; a placement that shows too little on the
        // screens centres both.
        int x = opt.x < 0 || !onSomeScreen(opt) ? int(SDL_WINDOWPOS_CENTERED) : opt.x;
        int y = opt.y < 0 || !onSomeScreen(opt) ? int(SDL_WINDOWPOS_CENTERED) : opt.y;
        w->window_ = SDL_CreateWindow(opt.title.c_str(), x, y, opt.width,
                                      opt.height, flags);
        if (!w->window_) {
            reasons += std::string(es ? "; OpenGL ES 3.0 window: " : "OpenGL 3.3 window: ") + SDL_GetError();
            continue;
        }
        w->context_ = SDL_GL_CreateContext(w->window_);
        if (!w->context_) {
            reasons += std::string(es ? "; OpenGL ES 3.0 context: " : "OpenGL 3.3 context: ") + SDL_GetError();
            SDL_DestroyWindow(w->window_);
            // Cleared so the next attempt starts afresh and the destructor does not destroy the
            // same window twice.
            w->window_ = nullptr;
            continue;
        }
        w->gles_ = es == 1;
    }
    if (!w->context_) {
        error = "no OpenGL context: " + reasons;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Acts on the current context, which SDL_GL_CreateContext has just made current; glGetString
    // below needs that too. The setting is remembered for recreateContext().
    SDL_GL_SetSwapInterval(opt.vsync ? 1 : 0);
    w->vsync_ = opt.vsync;
    w->description_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + " on " +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return w;
}

// Order matters: fences are deleted while their context is current, the context goes before its
// window, and SDL video stops last.
GlWindow::~GlWindow() {
    if (context_) {
        makeCurrent();
        for (void* f : fences_)
            if (f) glDeleteSync(static_cast<GLsync>(f));
        SDL_GL_DeleteContext(context_);
    }
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlWindow::recreateContext(std::string& error) {
    makeCurrent();
    for (void*& f : fences_) {
        if (f) glDeleteSync(static_cast<GLsync>(f));
        // Cleared so that swap() does not wait on a fence of the old context.
        f = nullptr;
    }
    SDL_GL_DeleteContext(context_);
    // The context attributes SDL holds are still the ones this window's context was made with.
    context_ = SDL_GL_CreateContext(window_);
    // After a failure context_ is null, so the destructor skips the GL clean-up and still destroys
    // the window.
    if (!context_) {
        error = std::string("cannot make a new OpenGL context: ") + SDL_GetError();
        return false;
    }
    makeCurrent();
    // The swap interval belongs to the context, so the new one has to be told again.
    SDL_GL_SetSwapInterval(vsync_ ? 1 : 0);
    return true;
}

void GlWindow::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(window_, &w, &h); }
void GlWindow::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }
void GlWindow::position(int& x, int& y) const { SDL_GetWindowPosition(window_, &x, &y); }
// The desktop fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
// kinds.
bool GlWindow::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }
bool GlWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? Uint32(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u) == 0) return true;
    Log::warning(std::string("cannot ") + (on ? "enter" : "leave") + " fullscreen: " + SDL_GetError());
    return false;
}
void GlWindow::place(int x, int y, int w, int h) {
    // Resized first, so that centring works with the new size.
    SDL_SetWindowSize(window_, w, h);
    // SDL answers with a negative number when it cannot tell the display; the first one is used
    // then.
    const int d = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_SetWindowPosition(window_, x < 0 ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(d)) : x,
                          y < 0 ? int(SDL_WINDOWPOS_CENTERED_DISPLAY(d)) : y);
}

void GlWindow::makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
void GlWindow::clear(float r, float g, float b) {
    int w = 0, h = 0;
    drawableSize(w, h);
    // Leaves the default framebuffer bound and the viewport covering the whole drawable.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
// Waits for the frame two swaps back. The first swap leaves {null, F1} and the second {F1, F2};
// the third waits for F1 and leaves {F2, F3}.
void GlWindow::swap() {
    SDL_GL_SwapWindow(window_);
    if (fences_[0]) {
        auto oldest = static_cast<GLsync>(fences_[0]);
        // The flush bit sends pending commands to the GPU, without which the fence might not be
        // reached. The fence is deleted even after a timeout, so a stalled driver slows the frames
        // down but does not block for good.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);  // 1 s at most
        glDeleteSync(oldest);
    }
    fences_[0] = fences_[1];
    fences_[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

}  // namespace ts::media
