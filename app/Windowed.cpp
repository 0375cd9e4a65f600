#include "app/Windowed.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdio>

#include "app/DriveInputs.h"
#include "app/WindowPlacement.h"
#include "content/KeyBindings.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/GlWindow.h"
#include "engine/media/InputSystem.h"
#include "engine/render/FocusRing.h"
#include "engine/render/Renderer.h"
#include "platform/Vehicle.h"

namespace ts {

namespace {
constexpr std::chrono::milliseconds kPlacementQuiet{500};

// The clear colour of the first camera that draws to the screen: what the first frame
// shows before the renderer is there.
Color backdropColour(const Runtime& rt) {
    const Camera* first = nullptr;
    for (SceneObject* o : rt.objects())
        if (o->activeInHierarchy() && !o->destroyed())
            if (auto* cam = o->get<Camera>(); cam && cam->enabled() && !cam->target && (!first || cam->depth < first->depth))
                first = cam;
    return first ? first->clearColour : Color{0, 0, 0, 1};
}
constexpr int kNoWindow = 3;  // the exit code for no window with a GL context
}  // namespace

int runWindowed(Runtime& rt, const WindowOptions& opt, RunStats* stats) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    media::WindowOptions wo;
    wo.width = opt.width;
    wo.height = opt.height;
    wo.title = opt.title;
    wo.vsync = opt.vsync;
    wo.offscreen = opt.offscreen;
    WindowPlacement placement;
    if (opt.remember) {
        placement = WindowPlacement::load(rt.prefs());
        wo.width = placement.width;
        wo.height = placement.height;
        wo.x = placement.x;
        wo.y = placement.y;
        wo.fullscreen = placement.fullscreen;
    }
    std::string why;
    auto window = media::GlWindow::open(wo, why);
    if (!window) {
        std::fprintf(stderr, "tightspot: cannot open the game window: %s\n", why.c_str());
        return kNoWindow;
    }
    // The renderer (its shaders) is made once the first frame shows the backdrop's colour,
    // and it makes its pictures as it first draws them.
    std::optional<render::Renderer> renderer;
    ui::Interaction ui;
    media::AudioSystem audio;
    media::InputSystem input(ui, &audio);
    // The keys as the settings bind them, followed as they change.
    std::string keySignature;
    auto followKeys = [&] {
        std::string now = content::keyBindingsSignature();
        if (now == keySignature) return;
        keySignature = std::move(now);
        input.clearKeyBindings();
        for (const auto& b : content::keyBindings()) input.bindKey(b.key, b.button);
        input.setDriveKeys(content::driveKeyCodes());
        input.clearPadBindings();
        for (const auto& b : content::padBindings()) input.bindPadButton(b.key, b.button);
    };
    followKeys();
    // Placement changes are written once the window has been still for a moment.
    auto placementChanged = clock::time_point::max();
    auto notePlacement = [&] {
        if (!opt.remember) return;
        if (!window->fullscreen()) {
            window->windowSize(placement.width, placement.height);
            window->position(placement.x, placement.y);
        }
        placementChanged = clock::now();
    };
    auto resize = [&] {
        int w = 0, h = 0, ww = 0, wh = 0;
        window->drawableSize(w, h);
        window->windowSize(ww, wh);
        if (renderer) renderer->setScreen(0, w, h);
        input.setScreen(w, h, ww, wh);
    };
    resize();
    input.onResize = [&](int, int) {
        resize();
        notePlacement();
    };
    input.onMoved = notePlacement;
    input.onFullscreenKey = [&] {
        const bool leaving = window->fullscreen();
        if (!window->setFullscreen(!leaving)) return;
        // Back to the windowed size and place, whatever the window manager does (without
        // one the window would keep the screen's size, and that would be saved).
        if (leaving) window->place(placement.x, placement.y, placement.width, placement.height);
        placement.fullscreen = window->fullscreen();
        resize();
        if (opt.remember) placement.save(rt.prefs());
    };
    ui.onClick = [&](Button&) { audio.playClip("click"); };
    auto* focusRing = ui::FocusRing::current();
    if (focusRing) focusRing->onPress = ui.onClick;
    DriveInputs drive;
    input.onDriveKeys = [&drive](const media::DriveKeys& k) { drive.setKeys(k); };
    input.onPadDrive = [&drive](const media::DriveKeys& p) { drive.setPads(p); };
    rt.urlOpener = [](const std::string& url) {
        if (SDL_OpenURL(url.c_str()) != 0) std::fprintf(stderr, "tightspot: cannot open %s: %s\n", url.c_str(), SDL_GetError());
    };
    rt.addSystem(&input);
    rt.addSystem(&drive);
    rt.addSystem(&audio);
    // However the run ends (a script's bad line throws through here), the runtime lets go
    // of the systems and hooks that live on this stack before they go.
    struct Release {
        std::function<void()> fn;
        ~Release() { fn(); }
    } release{[&] {
        if (renderer) rt.removeSystem(&*renderer);
        rt.removeSystem(&audio);
        rt.removeSystem(&drive);
        rt.removeSystem(&input);
        if (focusRing) focusRing->onPress = nullptr;
        rt.urlOpener = nullptr;
    }};
    auto makeRenderer = [&] {
        renderer.emplace(window->gles());
        renderer->setInteraction(&ui);
        resize();
        rt.addSystem(&*renderer);
    };
    // A lost context: the renderer goes with the old one (its GPU objects are gone) and a
    // new renderer on a new context makes everything again as it is drawn.
    bool contextLost = false;
    input.onDeviceReset = [&] { contextLost = true; };
    auto remakeGraphics = [&]() -> bool {
        if (renderer) rt.removeSystem(&*renderer);
        renderer.reset();
        std::string error;
        if (!window->recreateContext(error)) {
            std::fprintf(stderr, "tightspot: %s\n", error.c_str());
            return false;
        }
        makeRenderer();
        return true;
    };

    StatsCollector collect;
    auto last = clock::now();
    double firstFrameMs = -1;
    int rc = 0;
    for (long n = 0; !rt.quitRequested && (opt.maxFrames < 0 || n < opt.maxFrames); ++n) {
        if (contextLost || n == opt.loseContextAtFrame) {
            contextLost = false;
            if (!remakeGraphics()) {
                rc = kNoWindow;
                break;
            }
        }
        auto now = clock::now();
        double dt = n == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall (a dragged window) is not a jump in game time. Whole microseconds,
        // as a recorded run keeps them.
        dt = std::round(std::clamp(dt, 0.0, 0.1) * 1e6) / 1e6;
        followKeys();
        rt.frame(opt.frameTime ? opt.frameTime(dt) : dt);
        if (!renderer) {
            Color bg = backdropColour(rt);
            window->clear(bg.r, bg.g, bg.b);
        }
        window->swap();
        if (firstFrameMs < 0) firstFrameMs = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        collect.frame(std::chrono::duration<double, std::milli>(clock::now() - now).count(),
                      renderer ? renderer->lastFrame().drawCalls : 0);
        if (opt.afterFrame) opt.afterFrame();
        if (!renderer) makeRenderer();  // the backdrop is on screen meanwhile
        if (placementChanged != clock::time_point::max() && clock::now() - placementChanged > kPlacementQuiet) {
            placement.save(rt.prefs());
            placementChanged = clock::time_point::max();
        }
    }
    if (placementChanged != clock::time_point::max()) placement.save(rt.prefs());

    if (stats) {
        *stats = collect.summary();
        stats->firstFrameMs = firstFrameMs;
    }
    return rc;
}

}  // namespace ts
