#pragma once
// An SDL window with an OpenGL 3.3 core context, or OpenGL ES 3.0 where the core
// context cannot be made.
#include <memory>
#include <string>

struct SDL_Window;

namespace ts::media {

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Tight Spot";
    bool hidden = false;
    bool resizable = true;
    bool vsync = true;
    int x = -1, y = -1;       // top left on the desktop; -1: centred
    bool fullscreen = false;  // the desktop's own resolution, no mode change
    // Use SDL's offscreen video driver (EGL, Mesa's software renderer) instead of a display.
    bool offscreen = false;
};

// Whether SDL opens a video device that shows windows (not its offscreen or dummy driver).
bool displayAvailable();

class GlWindow {
public:
    // Nullptr and a reason in `error` when no window or context can be made.
    static std::unique_ptr<GlWindow> open(const WindowOptions& opt, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    bool gles() const { return gles_; }
    // "OpenGL 4.5 (Core Profile) Mesa ... on llvmpipe ..."
    const std::string& description() const { return description_; }
    // Fills the whole drawable with one colour (a frame shown before the renderer exists).
    void clear(float r, float g, float b);
    void drawableSize(int& w, int& h) const;
    // The window in desktop units (a HiDPI screen draws more pixels than these), and where it is.
    void windowSize(int& w, int& h) const;
    void position(int& x, int& y) const;
    bool fullscreen() const;
    // False, with SDL's reason in the log, when the window cannot change.
    bool setFullscreen(bool on);
    // Puts the (windowed) window at x, y (-1: centred on its screen) in desktop units, w x h big.
    void place(int x, int y, int w, int h);
    void makeCurrent();
    // Destroys the OpenGL context and makes a new one like it, current (what a lost
    // context needs: everything on the GPU is made again by its owners). False, with
    // the reason, when no new context can be made.
    bool recreateContext(std::string& error);
    // Shows the frame. At most two frames are in flight: a driver that does not wait at
    // the swap (no vsync, offscreen) cannot queue frames without bound.
    void swap();

private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool offscreen_ = false;
    bool vsync_ = true;
    std::string description_;
    void* fences_[2] = {nullptr, nullptr};  // GLsync of the last two frames, oldest first
};

}  // namespace ts::media
