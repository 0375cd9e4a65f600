// The game window on a real X display (ctest runs this under xvfb-run): F11 fills the
// screen and leaves it, the placement is kept and comes back, a placement off every
// screen is brought back onto one, and the interface is laid out on the drawable pixels.
#include "app/Windowed.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "tests/support/TempDir.h"

namespace ts {
namespace {

// Fixture whose runs share one prefs.sqlite in a directory made for each test, so what one run or
// a test's own block stores is what the next run reads. The static helpers ask SDL for the current
// GL window, so they belong inside a step, while a run has its context current.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so without the variable no window
        // is opened.
        if (!std::getenv("TS_REAL_WINDOW")) GTEST_SKIP() << "run by ctest under xvfb-run";
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    // One windowed run on the saved game in `dir`; `step(frame)` runs after each frame
    // shown and returns false to end the run.
    void run(const std::function<bool(long)>& step) {
        // Each call starts with a fresh runtime, so only the preference file carries anything from
        // one run to the next.
        Runtime rt;
        rt.setPrefs(std::make_unique<PreferenceStore>(dir.path() / "prefs.sqlite"));
        WindowOptions w;
        w.remember = true;
        w.vsync = false;
        w.maxFrames = 2000;
        long n = 0;
        w.afterFrame = [&] {
            if (!step(n++)) Device::quit();
            // Gives waits counted in frames a least length in real time: 200 frames take at least
            // one second.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        };
        const int rc = runWindowed(rt, w);
        if (rc == 3) GTEST_SKIP() << "no window with a GL context on this display";
        ASSERT_EQ(rc, 0);
        // Reaching 2000 means the frame limit, not the step, ended the run.
        ASSERT_LT(n, 2000) << "the run never got where it was going";
    }
    // Opens the file a second time, so it sees what has been written there even while a run is
    // still going. A missing key reads as -100, which no test here expects as a value.
    int saved(const char* key) {
        PreferenceStore store(dir.path() / "prefs.sqlite");
        return store.getInt(key, -100);
    }

    static SDL_Window* window() { return SDL_GL_GetCurrentWindow(); }
    // SDL's desktop fullscreen flag includes this bit, so both kinds of fullscreen count.
    static bool filling() { return (SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0; }
    static SDL_Rect bounds() {
        SDL_Rect r{};
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window()), &r);
        return r;
    }
    // Only queues the key press. The run handles it when it next takes events, so a step must look
    // for the effect in a later call.
    static void pressF11() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window());
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        e.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&e);
    }

    test::TempDir dir;
};

// The step is a small state machine: each call looks at the current phase once and either moves on
// or lets another frame pass. The display may take several frames to carry out a change, so phases
// wait for a state to appear instead of expecting it in the next frame.
TEST_F(RealWindow, FullscreenAndPlacementAreKeptAndComeBack) {
    // First run: F11 in and out, then the player moves and resizes the window.
    enum Phase { Start, GoFull, Full, Back, Placed, Done } phase = Start;
    // Frame number before which the Full and Placed phases check nothing.
    long waitUntil = 0;
    run([&](long n) {
        int w = 0, h = 0, pw = 0, ph = 0;
        SDL_GetWindowSize(window(), &w, &h);
        SDL_GL_GetDrawableSize(window(), &pw, &ph);
        switch (phase) {
            case Start:
                EXPECT_EQ(w, 1280);
                EXPECT_EQ(h, 720);
                EXPECT_EQ(Runtime::current().screenWidth, pw) << "the interface is laid out on the drawable pixels";
                EXPECT_EQ(Runtime::current().screenHeight, ph);
                pressF11();
                phase = GoFull;
                break;
            case GoFull:
                if (!filling()) break;
                phase = Full;
                // Ten more frames let the size follow the flag: if the flag shows at frame 20, the
                // checks run at frame 30.
                waitUntil = n + 10;
                break;
            case Full:
                if (n < waitUntil) break;
                EXPECT_EQ(w, bounds().w);
                EXPECT_EQ(h, bounds().h);
                EXPECT_EQ(Runtime::current().screenWidth, pw);
                // Read from the file in the middle of the run, so a value written only on exit
                // would fail here.
                EXPECT_EQ(saved("windowFullscreen"), 1) << "written as F11 is pressed";
                pressF11();
                phase = Back;
                break;
            case Back:
                // The flag can clear before the old size is back, so both are awaited before the
                // window is moved.
                if (filling() || w != 1280) break;
                EXPECT_EQ(h, 720);
                SDL_SetWindowPosition(window(), 120, 90);
                SDL_SetWindowSize(window(), 800, 500);
                phase = Placed;
                waitUntil = n + 200;  // past the half second the placement waits for quiet
                break;
            case Placed:
                if (n < waitUntil) break;
                EXPECT_EQ(Runtime::current().screenWidth, pw);
                EXPECT_EQ(pw, 800) << "resized";
                phase = Done;
                return false;
            case Done:
                return false;
        }
        return true;
    });
    EXPECT_EQ(phase, Done);
    EXPECT_EQ(saved("windowFullscreen"), 0);
    EXPECT_EQ(saved("windowWidth"), 800);
    EXPECT_EQ(saved("windowHeight"), 500);
    EXPECT_EQ(saved("windowX"), 120);
    EXPECT_EQ(saved("windowY"), 90);

    // The next run opens where the last one left off.
    run([&](long) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window(), &x, &y);
        SDL_GetWindowSize(window(), &w, &h);
        EXPECT_EQ(x, 120);
        EXPECT_EQ(y, 90);
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 500);
        // Ends the run after one frame, so the placement has to be right from the start.
        return false;
    });
}

TEST_F(RealWindow, APlacementOffEveryScreenOpensOnOne) {
    {
        // The inner scope closes this store before the run opens the same file.
        PreferenceStore store(dir.path() / "prefs.sqlite");
        store.setInt("windowX", 9000);  // a screen that has gone
        store.setInt("windowY", 7000);
        store.setInt("windowWidth", 900);
        store.setInt("windowHeight", 600);
    }
    run([&](long) {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window(), &x, &y);
        SDL_GetWindowSize(window(), &w, &h);
        const SDL_Rect b = bounds();
        EXPECT_EQ(w, 900);
        EXPECT_EQ(h, 600);
        // The whole window must lie on the display, not just its corner. On a display of 1280 by
        // 1024 at the origin, a 900 by 600 window may have x from 0 to 380 and y from 0 to 424.
        EXPECT_GE(x, b.x);
        EXPECT_GE(y, b.y);
        EXPECT_LE(x + w, b.x + b.w);
        EXPECT_LE(y + h, b.y + b.h);
        return false;
    });
}

TEST_F(RealWindow, AWindowLeftFillingTheScreenFillsItAgainAndF11GivesBackItsSize) {
    {
        PreferenceStore store(dir.path() / "prefs.sqlite");
        store.setInt("windowFullscreen", 1);
        store.setInt("windowWidth", 1000);
        store.setInt("windowHeight", 640);
    }
    bool pressed = false;
    run([&](long) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window(), &w, &h);
        if (!pressed) {
            EXPECT_TRUE(filling());
            EXPECT_EQ(w, bounds().w);
            pressF11();
            pressed = true;
            return true;
        }
        // Waits until the flag has cleared and the width has changed, since the two need not
        // happen in the same frame.
        if (filling() || w == bounds().w) return true;
        EXPECT_EQ(w, 1000);
        EXPECT_EQ(h, 640);
        return false;
    });
    EXPECT_EQ(saved("windowFullscreen"), 0);
}

// A gamepad plugged into the running game (one of SDL's virtual joysticks): its stick and
// trigger reach the driver's inputs, Start presses the pause button, and pulled out it
// lets go of what it held.
TEST_F(RealWindow, AGamepadPluggedInDrivesAndPressesAndLetsGoWhenPulledOut) {
    SDL_Joystick* joy = nullptr;
    int index = -1, pauses = 0;
    // Scales -1..1 to SDL's axis range: at(-1) is -32767 and at(1) is 32767.
    auto at = [](float v) { return Sint16(v * 32767); };
    run([&](long n) {
        if (n == 0) {
            // Made inside the step because run creates the runtime that is to hold the object.
            createObject("OnClickPause").add<Button>().addListener([&] { ++pauses; });
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            index = SDL_JoystickAttachVirtualEx(&desc);
            joy = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
            EXPECT_NE(joy, nullptr) << SDL_GetError();
            // Without a device the later steps would use a null joystick, so the run ends here.
            return joy != nullptr;
        }
        const auto& in = OnScreenControls::input();
        // The changes at frames 3 and 6 are each checked three frames later, which leaves the run
        // time to pick them up.
        if (n == 3) {
            SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, at(-1));
            SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, at(1));
            SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
        } else if (n == 6) {
            EXPECT_FLOAT_EQ(in.gas, 1);
            EXPECT_FLOAT_EQ(in.wheelAngle, -OnScreenControls::kWheelTurn) << "full left on the wheel";
            // Start has been held since frame 3, so a count of one also shows that holding it does
            // not press again.
            EXPECT_EQ(pauses, 1);
            // The stick, trigger and button are still held at this point, so the zeros checked at
            // frame 9 can only come from the removal.
            SDL_JoystickClose(joy);
            SDL_JoystickDetachVirtual(index);
        } else if (n == 9) {
            EXPECT_EQ(in.gas, 0);
            EXPECT_EQ(in.wheelAngle, 0);
            return false;
        }
        return true;
    });
    // The input is static and outlives the run, so it is put back to rest for whatever test comes
    // next in this process.
    OnScreenControls::resetInput();
}

}  // namespace
}  // namespace ts
