#pragma once
// The windowed game: the real-time frame loop with window, input, sound and renderer,
// and the figures --stats prints.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"

namespace ts {

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Tight Spot";
    bool vsync = true;
    bool offscreen = false;             // SDL's offscreen video driver: no display needed
    // Open where the saved state says (WindowPlacement), and keep it up to date as the
    // player moves, resizes or fills the screen (F11); width and height are then defaults.
    bool remember = false;
    long loseContextAtFrame = -1;       // tests: the GL context is destroyed and made anew before this frame
    long maxFrames = -1;                // stop after this many frames (-1: until quit)
    std::function<void()> afterFrame;   // after each frame is shown
    // The game time of the next frame, given the real time since the last one (a replay
    // gives its recorded frame times); unset: the real time.
    std::function<double(double)> frameTime;
};

// Frame-time and memory figures of a run.
struct RunStats {
    long frames = 0;
    double medianMs = 0, p99Ms = 0;     // whole frames, wall clock
    double drawCallsPerFrame = 0;       // mean
    double peakMemoryMB = 0;            // peak resident set of the process
    double firstFrameMs = 0;            // from the start of runWindowed to the first frame shown
    // "frames 600, frame time median 9.8 ms, p99 14.1 ms, draw calls per frame 62.0, peak memory 143 MB"
    std::string line() const;
};

class StatsCollector {
public:
    void frame(double ms, int drawCalls);
    RunStats summary() const;
private:
    std::vector<double> ms_;
    double drawCalls_ = 0;
};

// Peak resident memory of this process so far, in MB.
double peakMemoryMB();

// Opens the window and runs frames on real time until the window is closed, the game
// quits (ts::Device::quit) or maxFrames pass. Returns 0, or 3 (with a message on
// stderr) when no window with an OpenGL context can be opened. Systems already added
// to the runtime (a script player) keep their turns; the window's systems are added
// for the run and removed after it.
int runWindowed(Runtime& rt, const WindowOptions& opt, RunStats* stats = nullptr);

}  // namespace ts
