// Input events and sound, driven by hand-made SDL events and a device-less mixer.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/InputSystem.h"
#include "engine/media/KeyNames.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"

using namespace ts;

namespace {

float loudness(media::AudioSystem& a) {
    std::vector<float> buf(2048);
    a.mix(buf.data(), int(buf.size()));
    float peak = 0;
    for (float v : buf) peak = std::max(peak, std::abs(v));
    return peak;
}

class Media : public ::testing::Test {
protected:
    void SetUp() override {
        input = std::make_unique<media::InputSystem>(ia, &audio);
        input->setScreen(1920, 1080);
    }
    void TearDown() override { input.reset(); }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        input->handle(e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        input->handle(e);
    }
    void focus(bool on) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = on ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        input->handle(e);
    }

    Runtime rt;
    ui::Interaction ia;
    media::AudioSystem audio{false};
    std::unique_ptr<media::InputSystem> input;
};

}  // namespace

TEST_F(Media, KeysPressTheirButtonsOnlyWhenAPlayerCould) {
    ASSERT_TRUE(input->bindKey("Escape", "OnClickPause"));
    ASSERT_TRUE(input->bindKey("G", "gearbtn"));
    ASSERT_TRUE(input->bindKey("C", "OnClickCam"));
    EXPECT_FALSE(input->bindKey("NoSuchKey", "OnClickPause"));
    EXPECT_FALSE(input->bindKey("", "OnClickPause"));
    int pauses = 0, gears = 0;
    auto& pause = createObject("OnClickPause");
    auto& pb = pause.add<Button>();
    pb.addListener([&] { ++pauses; });
    auto& gear = createObject("gearbtn");
    gear.add<Button>().addListener([&] { ++gears; });
    key(SDLK_ESCAPE);
    key(SDLK_g);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(gears, 1);
    pb.interactable = false;
    key(SDLK_ESCAPE);
    pb.interactable = true;
    pause.setActive(false);  // the pause button is hidden (a won panel is up)
    key(SDLK_ESCAPE);
    EXPECT_EQ(pauses, 1);
    key(SDLK_c);  // no camera button in this scene: nothing happens
    key(SDLK_h);  // no button bound
    rt.frame(1.0 / 60);
    EXPECT_EQ(pauses, 1);
    // Binding a key again moves it to another button.
    ASSERT_TRUE(input->bindKey("Escape", "gearbtn"));
    key(SDLK_ESCAPE);
    EXPECT_EQ(gears, 2);
    EXPECT_EQ(pauses, 1);
}

TEST_F(Media, ArrowsAndEnterMoveTheMenuFocus) {
    auto press = [&](SDL_Scancode code, bool repeat) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        e.key.repeat = repeat ? 1 : 0;
        input->handle(e);
    };
    press(SDL_SCANCODE_UP, false);
    press(SDL_SCANCODE_UP, true);  // a held arrow walks on
    press(SDL_SCANCODE_RIGHT, false);
    press(SDL_SCANCODE_RETURN, false);
    press(SDL_SCANCODE_RETURN, true);  // a held Enter presses once
    press(SDL_SCANCODE_KP_ENTER, false);
    press(SDL_SCANCODE_W, false);  // the driving keys' stand-ins are not for menus
    using N = Input::NavAction;
    EXPECT_EQ(Input::navigation(), (std::vector<N>{N::Up, N::Up, N::Right, N::Press, N::Press}));
    rt.frame(1.0 / 60);
    EXPECT_TRUE(Input::navigation().empty()) << "one frame's moves";
}

TEST_F(Media, FirstFingerIsThePointerAndMoreCountOnlyWithMultiTouch) {
    int clicks = 0;
    auto& b = createObject("Go");
    auto& r = b.add<UiRect>();
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.size = {960, 540};  // the bottom left quarter of the screen
    b.add<Button>().addListener([&] { ++clicks; });

    for (bool multi : {false, true}) {
        SCOPED_TRACE(multi);
        Input::setMultiTouch(multi);
        finger(SDL_FINGERDOWN, 1, 0.25f, 0.75f);  // in the button (finger y runs down)
        finger(SDL_FINGERDOWN, 2, 0.75f, 0.25f);
        EXPECT_EQ(Touches::count(), multi ? 2 : 1);
        EXPECT_TRUE(Pointer::down());
        EXPECT_NEAR(Pointer::position().x, 480, 1e-3f);
        EXPECT_NEAR(Pointer::position().y, 270, 1e-3f);
        finger(SDL_FINGERMOTION, 2, 0.80f, 0.25f);  // the second finger never moves the pointer
        EXPECT_NEAR(Pointer::position().x, 480, 1e-3f);
        if (multi) {
            EXPECT_NEAR(Touches::current()[1].delta.x, 0.05f * 1920, 1e-2f);
        }
        finger(SDL_FINGERUP, 2, 0.80f, 0.25f);
        finger(SDL_FINGERUP, 1, 0.25f, 0.75f);
        EXPECT_FALSE(Pointer::down());
        EXPECT_EQ(Touches::count(), 0);
    }
    EXPECT_EQ(clicks, 2);
    input->input();  // deltas clear at the start of a frame
}

TEST_F(Media, MouseMapsFromWindowUnitsToPixelsAndF11AsksForFullscreen) {
    // A HiDPI screen: the window is 960x540 desktop units, drawn at 1920x1080 pixels.
    input->setScreen(1920, 1080, 960, 540);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 480;
    e.button.y = 135;
    input->handle(e);
    EXPECT_NEAR(Pointer::position().x, 960, 1);  // the middle, in the 1920x1080 canvas
    EXPECT_NEAR(Pointer::position().y, 810, 1);  // a quarter down, y up
    e.type = SDL_MOUSEBUTTONUP;
    input->handle(e);

    int asked = 0, moved = 0;
    input->onFullscreenKey = [&] { ++asked; };
    input->onMoved = [&] { ++moved; };
    key(SDLK_F11);
    EXPECT_EQ(asked, 1);
    SDL_Event m{};
    m.type = SDL_WINDOWEVENT;
    m.window.event = SDL_WINDOWEVENT_MOVED;
    input->handle(m);
    EXPECT_EQ(moved, 1);
}

TEST_F(Media, TheMouseAndFingersHoldTouchControlsTogether) {
    struct Pad : TouchControl {};
    auto place = [](SceneObject& o, float x) {
        auto& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = {0, 0};
        r.anchoredPosition = {x, 0};
        r.size = {400, 400};
    };
    auto& left = createObject("Left");
    place(left, 0);
    auto& a = left.add<Pad>();
    auto& right = createObject("Right");
    place(right, 1000);
    auto& b = right.add<Pad>();
    Input::setMultiTouch(true);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 1000;  // window pixels run down: canvas y 80
    input->handle(e);
    finger(SDL_FINGERDOWN, 7, 0.6f, 0.9f);  // on the right pad
    EXPECT_TRUE(a.held() && b.held());
    EXPECT_FALSE(Pointer::down());
    e.type = SDL_MOUSEBUTTONUP;
    input->handle(e);
    EXPECT_FALSE(a.held());
    // A window that loses the focus never sees the lifts: its fingers let go at once.
    focus(false);
    EXPECT_FALSE(b.held());
    EXPECT_EQ(Touches::count(), 0);
    focus(true);
}

TEST_F(Media, SoundsPlayStopAndMuteByListenerOrFocus) {
    for (const char* name : {"glassbreak", "cash", "engine", "click"}) {
        std::vector<float> s;
        ASSERT_TRUE(media::synthesiseClip(name, 44100, s)) << name;
        float peak = 0;
        for (float v : s) peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    auto& car = createObject("Car");
    auto& engine = car.add<AudioSource>();
    engine.clip = "engine";
    engine.loop = true;
    auto& crash = car.add<AudioSource>();
    crash.clip = "glassbreak";
    audio.render();
    EXPECT_EQ(audio.voiceCount(), 0);
    engine.play();
    crash.play();
    audio.render();
    EXPECT_EQ(audio.voiceCount(), 2);
    EXPECT_GT(loudness(audio), 0.05f);

    Audio::setListenerPaused(true);  // the sound setting
    audio.render();
    EXPECT_EQ(loudness(audio), 0.0f);
    Audio::setListenerPaused(false);
    audio.render();
    focus(false);  // the window loses focus: silent, the listener flag untouched
    EXPECT_EQ(loudness(audio), 0.0f);
    EXPECT_FALSE(Audio::listenerPaused());
    EXPECT_FALSE(Application::focused());  // the game sees it too
    focus(true);
    EXPECT_TRUE(Application::focused());
    EXPECT_GT(loudness(audio), 0.05f);
    // A phone's app going to the background and coming back.
    for (auto [type, away] : {std::pair{SDL_APP_WILLENTERBACKGROUND, true}, {SDL_APP_DIDENTERFOREGROUND, false}}) {
        SDL_Event e{};
        e.type = type;
        input->handle(e);
        EXPECT_EQ(Application::focused(), !away);
        EXPECT_EQ(loudness(audio) == 0.0f, away);
    }
    rt.focused = false;  // as a script's `focus off`: silent from the next render
    audio.render();
    EXPECT_EQ(loudness(audio), 0.0f);
    rt.focused = true;
    audio.render();
    EXPECT_GT(loudness(audio), 0.05f);

    engine.stop();
    audio.render();
    for (int i = 0; i < 40; ++i) loudness(audio);  // the crash runs out
    EXPECT_EQ(audio.voiceCount(), 0);
    engine.play();
    audio.render();
    car.setActive(false);  // an inactive source falls silent
    audio.render();
    EXPECT_EQ(audio.voiceCount(), 0);
}

#include <epoxy/gl.h>

#include "engine/media/GlWindow.h"
#include "engine/media/Offscreen.h"

TEST(GlWindowTest, FencedSwapsRaiseNoErrorsAndTheOffscreenContextSurvivesTheWindow) {
    // A window on the offscreen driver does not wait at the swap; its fences do, and go
    // with the window.
    media::WindowOptions opt;
    opt.width = 64;
    opt.height = 64;
    opt.hidden = true;
    opt.offscreen = true;
    std::string why;
    auto window = media::GlWindow::open(opt, why);
    if (!window) GTEST_SKIP() << why;
    for (int i = 0; i < 20; ++i) {
        glClearColor(float(i % 2), 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        window->swap();
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    window.reset();
    // The shared offscreen context still works afterwards.
    EXPECT_TRUE(render::Offscreen::renderer(32, 32, &why)) << why;
}

TEST_F(Media, PitchedSoundsAreSmoothAndLoudMixesAreLimitedNotClipped) {
    // At half pitch every output sample lies between two of the clip's: none repeats.
    auto& car = createObject("Car");
    auto& engine = car.add<AudioSource>();
    engine.clip = "engine";
    engine.loop = true;
    engine.pitch = 0.5f;
    engine.volume = 0.5f;
    engine.play();
    audio.render();
    std::vector<float> buf(8192);
    audio.mix(buf.data(), int(buf.size()));
    int repeats = 0;
    for (size_t i = 1; i < buf.size(); ++i) repeats += buf[i] == buf[i - 1];
    EXPECT_LT(repeats, int(buf.size() / 50)) << "samples held instead of interpolated";
    engine.stop();
    audio.render();

    // Eight crashes at once sum far past full scale: the limiter keeps the peak under the
    // ceiling, and only a few samples touch it (clipping would flatten every loud one).
    for (int i = 0; i < 8; ++i) audio.playClip("glassbreak", 1.0f);
    std::vector<float> loud(44100 / 4);
    audio.mix(loud.data(), int(loud.size()));
    float peak = 0;
    int atCeiling = 0, overHalf = 0;
    for (float v : loud) {
        peak = std::max(peak, std::abs(v));
        atCeiling += std::abs(v) >= media::AudioSystem::kCeiling - 1e-4f;
        overHalf += std::abs(v) > 0.5f;
    }
    EXPECT_LE(peak, media::AudioSystem::kCeiling);
    EXPECT_GT(overHalf, 0);
    EXPECT_LT(atCeiling, overHalf / 10 + 1) << "the loud part is flattened at the ceiling";
}

TEST_F(Media, EachGroupFollowsItsOwnVolume) {
    auto& car = createObject("Car");
    auto& hum = car.add<AudioSource>();
    hum.clip = "engine";
    hum.group = "engine";
    hum.loop = true;
    hum.play();
    audio.render();
    float full = loudness(audio);
    ASSERT_GT(full, 0.05f);
    Audio::setGroupVolume("engine", 0);
    audio.render();
    EXPECT_EQ(loudness(audio), 0.0f);
    audio.playClip("click");  // an effect, still heard
    EXPECT_GT(loudness(audio), 0.0f);
    Audio::setGroupVolume("effects", 0);
    audio.playClip("click");
    audio.render();
    EXPECT_EQ(loudness(audio), 0.0f);
    Audio::setGroupVolume("engine", 0.5f);
    audio.render();
    for (int i = 0; i < 8; ++i) loudness(audio);  // the limiter has let go
    float half = loudness(audio);
    EXPECT_NEAR(half, full * 0.5f, full * 0.15f);
}

// Headless runs name keys and pad controls without the SDL library: the game's table must answer as SDL does.
TEST(KeyNames, AnswerAsSdlForEveryNamedKey) {
    int named = 0;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        std::string name = SDL_GetScancodeName(SDL_Scancode(code));
        if (name.empty()) continue;
        ++named;
        std::string lower = name, upper = name;
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        for (const std::string& n : {name, lower, upper})
            EXPECT_EQ(media::scancodeNamed(n), int(SDL_GetScancodeFromName(n.c_str()))) << "'" << n << "'";
    }
    EXPECT_GT(named, 200);
    for (const char* none : {"", "NoSuchKey", "Escap", "Escapee", "Left"})
        EXPECT_EQ(media::scancodeNamed(none), int(SDL_GetScancodeFromName(none))) << "'" << none << "'";
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const std::string name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b));
        EXPECT_EQ(media::padButtonNamed(name), b) << name;
    }
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
        const std::string name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a));
        for (const std::string& n : {name, "+" + name, "-" + name}) EXPECT_EQ(media::padAxisNamed(n), a) << n;
    }
    for (const char* odd : {"", "+", "DpUp", "LEFTX", "+-leftx", "lefttriggers", "paddle5", "x", "leftx"}) {
        EXPECT_EQ(media::padButtonNamed(odd), int(SDL_GameControllerGetButtonFromString(odd))) << odd;
        EXPECT_EQ(media::padAxisNamed(odd), int(SDL_GameControllerGetAxisFromString(odd))) << odd;
    }
}
