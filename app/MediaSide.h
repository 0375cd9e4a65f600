#pragma once
// What of the game needs the window, sound and OpenGL: the media side. The program loads
// it as a module of its own (tightspot-media.so beside the program, or in
// lib/tightspot/ of an installed tree) on the first call that needs it, so headless runs
// never load SDL, GL, X11 or a sound library. Test programs link it in directly.
#include <string>

#include "app/RunGame.h"

namespace ts {

class Runtime;

struct MediaSide {
    // Tell a module of another build apart: the program refuses it.
    const char* build;      // the game's version
    unsigned optionsSize;   // sizeof(RunOptions)
    bool (*displayAvailable)();
    int (*runWindowedGame)(const RunOptions& opt, bool offscreen);
    int (*runOffscreenDemo)(const RunOptions& opt);
    // A screenshot of the runtime's scene into a PNG, rendered offscreen.
    bool (*capture)(Runtime& rt, const std::string& path, int width, int height, std::string* error);
    // From now on the panels that come up over the world keep a snapshot of it (see
    // WorldSnapshot), taken offscreen at the current runtime's screen size, as a window's do;
    // false, and why, when nothing can be rendered. For headless runs that take screenshots.
    bool (*keepWorldSnapshots)(Runtime& rt, std::string* error);
};

// The media side, loaded on first use; nullptr, and why in `error`, when it cannot be.
const MediaSide* mediaSide(std::string* error = nullptr);
// The media side's own table (what the module hands out).
const MediaSide& linkedMediaSide();

}  // namespace ts
