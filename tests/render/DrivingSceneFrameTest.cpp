// The game's driving scene drawn offscreen: the course, the sky and the car in play,
// the won panel after a win, and the game's keys on its buttons. TS_TEST_PICTURES=dir
// keeps the frames as PNGs.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/KeyBindings.h"
#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSystem.h"
#include "engine/media/InputSystem.h"
#include "engine/media/Offscreen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/UiLayout.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelSelection.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "tests/support/SceneObjects.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

constexpr int W = 640, H = 360;

struct Rgb {
    int r, g, b;
};

class DrivingSceneFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
        rt = std::make_unique<Runtime>();
        rt->setPrefs(std::make_unique<PreferenceStore>());
        physics = PhysicsWorld::install(*rt);
        TweenSystem::install(*rt);
        content::registerScenes();
        content::registerPictures();
        LevelSelection::Level_No = 1;
        rt->loadSceneNow(content::kDrivingScene);
        run(2.5);  // the loading cover lifts after 2 s
    }
    void TearDown() override {
        rt.reset();
        physics.reset();
    }
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 60 + 0.5); ++i) rt->frame(1.0 / 60);
    }
    std::vector<uint8_t> frame(const char* keepAs) {
        std::vector<uint8_t> px;
        std::string why;
        EXPECT_TRUE(render::Offscreen::renderPixels(*rt, W, H, px, &why)) << why;
        if (const char* dir = std::getenv("TS_TEST_PICTURES"))
            render::writePng(std::string(dir) + "/" + keepAs + ".png", W, H, px);
        return px;
    }
    static Rgb at(const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in [x0, x1) x [y0, y1) (rows from the top) that pass `test`.
    template <class F>
    static double share(const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1, F test) {
        int hit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) hit += test(at(px, x, y)) ? 1 : 0;
        return all ? double(hit) / all : 0;
    }
    // The rect of an interface object in pixels (x, y from the top left).
    struct PixelRect {
        int x0, y0, x1, y1;
    };
    PixelRect pixelRect(SceneObject& o) const {
        ui::Canvas cv = ui::Canvas::forScreen(W, H);
        ui::Rect r = ui::rectOf(o, cv);
        return {int(r.x * cv.scale), int((cv.height - r.y - r.h) * cv.scale), int((r.x + r.w) * cv.scale),
                int((cv.height - r.y) * cv.scale)};
    }

    std::unique_ptr<Runtime> rt;
    std::unique_ptr<PhysicsWorld> physics;
};

bool grey(Rgb c) {  // asphalt, concrete, kerbs: no strong hue
    int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 28 && hi > 25 && hi < 210;
}
bool sky(Rgb c) { return c.b > 150 && c.b > c.r + 25; }

TEST_F(DrivingSceneFrame, InPlayFrameShowsSkyCourseAndTheCar) {
    ASSERT_FALSE(test::objectAt("loadingPanel").activeInHierarchy());
    auto px = frame("driving-in-play");
    // Sky above the horizon between the top bar's widgets, asphalt below it.
    EXPECT_GT(share(px, W / 4, H / 7, 3 * W / 4, H / 3, sky), 0.3);
    EXPECT_GT(share(px, W / 4, 2 * H / 3, 3 * W / 4, H, grey), 0.25);

    // The car: switching its renderers off changes the middle of the picture.
    SceneObject* car = findWithTag("Player");
    ASSERT_TRUE(car);
    std::vector<MeshRenderer*> parts;
    for (SceneObject* o : rt->objects())
        for (SceneObject* p = o; p; p = p->parent())
            if (p == car) {
                if (auto* r = o->get<MeshRenderer>(); r && r->enabled()) parts.push_back(r);
                break;
            }
    ASSERT_FALSE(parts.empty());
    for (auto* r : parts) r->setEnabled(false);
    auto without = frame("driving-without-car");
    for (auto* r : parts) r->setEnabled(true);
    auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) {
                Rgb a = at(px, x, y), b = at(without, x, y);
                n += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60 ? 1 : 0;
            }
        return double(n) / all;
    };
    EXPECT_GT(changed(W * 3 / 8, H * 2 / 5, W * 5 / 8, H * 4 / 5), 0.25) << "the car is not near the centre";
    EXPECT_LT(changed(0, 0, W / 8, H / 4), 0.01) << "the car's renderers changed the far corner";
}

// The car's wheels show from the chase camera. Straight behind, the car's tail hides
// them, as a real car's does; turned around the car (a drag orbits the view) the camera
// sees them in their arches. Around each wheel's place on the screen the picture with the
// wheels differs from the one without them, and what they add is the tyres' dark rubber.
TEST_F(DrivingSceneFrame, CarsWheelsShowFromTheChaseCamera) {
    SceneObject* car = findWithTag("Player");
    ASSERT_TRUE(car);
    SceneObject* camObj = findObject("cameracar");
    ASSERT_TRUE(camObj);
    const Camera* cam = camObj->get<Camera>();
    auto* chase = camObj->get<ChaseCamera>();
    ASSERT_TRUE(cam && chase && cam->activeAndEnabled());
    std::vector<std::pair<const char*, MeshRenderer*>> wheels;
    for (const char* name : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"})
        for (SceneObject* o : rt->objects())
            if (o->name() == name && o->parent() == car) wheels.push_back({name, o->get<MeshRenderer>()});
    ASSERT_EQ(wheels.size(), 4u);
    auto dark = [](Rgb c) { return std::max({c.r, c.g, c.b}) < 70; };
    chase->orbit = true;
    for (float yaw : {-55.0f, 55.0f}) {
        SCOPED_TRACE(yaw);
        chase->orbitYaw = yaw;
        chase->snap();
        std::string side = yaw < 0 ? "left" : "right";
        auto with = frame(("wheels-" + side).c_str());
        for (auto& w : wheels) w.second->setEnabled(false);
        auto without = frame(("wheels-" + side + "-without").c_str());
        for (auto& w : wheels) w.second->setEnabled(true);

        const Mat4 vp = cam->projectionMatrix(float(W) / H) * cam->worldToCameraMatrix();
        int shown = 0;
        std::string seen;
        for (auto& [name, renderer] : wheels) {
            SceneObject& wheel = renderer->object();
            Vec4 c = vp * Vec4(wheel.position(), 1);
            ASSERT_GT(c.w, 0) << name;
            int x = int((c.x / c.w * 0.5f + 0.5f) * W), y = int((0.5f - c.y / c.w * 0.5f) * H);
            // A box a little inside the wheel's outline on the screen.
            float dist = glm::length(wheel.position() - camObj->position());
            int half = std::max(3, int(0.25f / dist / std::tan(glm::radians(cam->fieldOfView) * 0.5f) * H * 0.5f));
            int changed = 0, rubber = 0, all = 0;
            for (int py = std::max(0, y - half); py <= std::min(H - 1, y + half); ++py)
                for (int px = std::max(0, x - half); px <= std::min(W - 1, x + half); ++px, ++all) {
                    Rgb a = at(with, px, py), b = at(without, px, py);
                    if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 40) {
                        ++changed;
                        rubber += dark(a) ? 1 : 0;
                    }
                }
            seen += std::string(" ") + name + ": " + std::to_string(changed) + " of " + std::to_string(all) +
                    " pixels, " + std::to_string(rubber) + " dark;";
            if (all && double(changed) / all > 0.3 && rubber > changed / 4) ++shown;
        }
        EXPECT_GE(shown, 2) << "the wheels on the side the camera looks at do not show:" << seen;
    }
}

TEST_F(DrivingSceneFrame, WonPanelShowsAfterAWin) {
    SceneObject* won = &test::objectAt("levelCompletePanel");
    SceneObject* card = &test::objectAt("levelCompleteCard");
    ASSERT_TRUE(won && card);
    PixelRect r = pixelRect(*card);
    ASSERT_GT(r.x1 - r.x0, 50);
    auto cardColour = [](Rgb c) { return c.r > 225 && c.g > 225 && c.b > 230; };
    // The card's light face, below its header band and clear of the buttons' rows.
    auto face = [&](const std::vector<uint8_t>& px) {
        return share(px, r.x0 + 4, r.y0 + (r.y1 - r.y0) * 3 / 10, r.x0 + (r.x1 - r.x0) / 8, r.y1 - 4, cardColour);
    };
    EXPECT_LT(face(frame("driving-before-win")), 0.5);

    GameManager::instance->showlevelComplete();
    run(0.5);
    ASSERT_TRUE(won->activeInHierarchy());
    auto px = frame("driving-won");
    EXPECT_GT(face(px), 0.8);
    EXPECT_FALSE(test::objectAt("GamePlayPanel").activeInHierarchy());
}

// The mirror frame with one view showing is that view over the whole frame, no black
// half; with both, each its half. Once the mirror cameras are off (the finish view), the
// frame goes, with no warning about a missing picture.
TEST_F(DrivingSceneFrame, MirrorFrameShowsItsViewOverTheWholeFrame) {
    SceneObject& frameObj = test::objectAt("mirrorBg");
    SceneObject& rear = test::objectAt("mirrorBack");
    SceneObject& front = test::objectAt("mirrorFront");
    // A flat half (the frame's own black where no view is) has next to no spread of
    // brightness; a view has a scene in it, whatever its colours.
    auto spread = [&](const std::vector<uint8_t>& px, int x0, int y0, int x1, int y1) {
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++n) {
                Rgb c = at(px, x, y);
                double l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
                sum += l;
                sq += l * l;
            }
        double mean = sum / n;
        return std::sqrt(std::max(0.0, sq / n - mean * mean));
    };
    auto halves = [&](const std::vector<uint8_t>& px, double& left, double& right) {
        PixelRect r = pixelRect(frameObj);
        const int inset = (r.y1 - r.y0) / 6, mid = (r.x0 + r.x1) / 2;
        left = spread(px, r.x0 + inset, r.y0 + inset, mid - 2, r.y1 - inset);
        right = spread(px, mid + 2, r.y0 + inset, r.x1 - inset, r.y1 - inset);
    };
    // What the rear sensor does when an obstacle is behind.
    frameObj.setActive(true);
    rear.setActive(true);
    run(0.1);
    double left = 0, right = 0;
    halves(frame("mirror-rear"), left, right);
    EXPECT_GT(left, 12) << "the front half of the frame is flat";
    EXPECT_GT(right, 12);
    front.setActive(true);
    run(0.1);
    halves(frame("mirror-both"), left, right);
    EXPECT_GT(left, 12);
    EXPECT_GT(right, 12);
    EXPECT_LT(ui::rectOf(front, ui::Canvas::forScreen(W, H)).x + 1, ui::rectOf(rear, ui::Canvas::forScreen(W, H)).x);

    // The finish: the cameras go off while a sensor still shows its view.
    LogCapture::take();
    test::objectAt("mirrors").setActive(false);
    run(0.2);
    frame("mirror-finish");
    EXPECT_FALSE(frameObj.activeInHierarchy());
    for (auto& l : LogCapture::take()) EXPECT_EQ(l.text.find("no picture named"), std::string::npos) << l.text;
}

// Behind the pause, won and lost panels the course and car are hidden, and the world's
// last frame from before stays visible, dimmed and soft, rather than a black void.
TEST_F(DrivingSceneFrame, PanelsShowTheWorldBehindThemDimmed) {
    auto world = frame("panel-world-before");
    auto nearBlack = [](Rgb c) { return c.r < 12 && c.g < 12 && c.b < 12; };
    // Left of the cards: the course as it was, darker.
    auto side = [&](const std::vector<uint8_t>& px, double& black, double& brightness) {
        black = share(px, 0, H / 5, W / 5, 4 * H / 5, nearBlack);
        double sum = 0;
        int n = 0;
        for (int y = H / 5; y < 4 * H / 5; ++y)
            for (int x = 0; x < W / 5; ++x, ++n) sum += at(px, x, y).r + at(px, x, y).g + at(px, x, y).b;
        brightness = sum / n;
    };
    double blackBefore = 0, lightBefore = 0;
    side(world, blackBefore, lightBefore);
    struct Case { const char* name; std::function<void()> show; const char* panelName; } cases[] = {
        {"pause", [] { GameManager::instance->showPause(); }, "PausePanel"},
        {"lost", [] { GameManager::instance->showLevelFailed(); }, "levelFailedPanel"},
        {"won", [] { GameManager::instance->showlevelComplete(); }, "levelCompletePanel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager::instance->OnClickResume();  // the world back, time running
        run(0.2);
        frame("panel-world-again");
        c.show();
        rt->frame(1.0 / 60);
        ASSERT_TRUE(test::objectAt(c.panelName).activeInHierarchy());
        EXPECT_FALSE(test::objectAt("LevelsData").activeInHierarchy());
        auto px = frame((std::string("panel-") + c.name).c_str());
        double black = 0, light = 0;
        side(px, black, light);
        EXPECT_LT(black, 0.2) << "a black void behind the panel";
        EXPECT_GT(light, lightBefore * 0.25);
        EXPECT_LT(light, lightBefore * 0.8);  // dimmed
        test::objectAt(c.panelName).setActive(false);
    }
}

TEST_F(DrivingSceneFrame, GameKeysPressTheDrivingScenesButtons) {
    ui::Interaction ui;
    media::InputSystem input(ui, nullptr);
    for (const auto& b : content::keyBindings()) {
        SCOPED_TRACE(b.key + " " + b.button);
        EXPECT_TRUE(input.bindKey(b.key, b.button));
        SceneObject& o = test::objectAt(b.button);
        EXPECT_TRUE(o.get<Button>() && o.activeInHierarchy());
    }
    // Esc, and a phone's back key, pause and resume.
    for (const char* key : {"Escape", "AC Back"}) {
        SCOPED_TRACE(key);
        GameManager::instance->OnClickResume();
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDL_GetKeyFromName(key);
        input.handle(e);
        EXPECT_TRUE(test::objectAt("PausePanel").activeInHierarchy());
        EXPECT_EQ(rt->timeScale(), 0.0f);
        input.handle(e);
        EXPECT_FALSE(test::objectAt("PausePanel").activeInHierarchy());
        EXPECT_EQ(rt->timeScale(), 1.0f);
    }
}

TEST_F(DrivingSceneFrame, SoundsAreSynthesisedAndTheEngineFollowsSpeed) {
    int sources = 0;
    for (SceneObject* o : rt->objects())
        for (auto* src : o->getAll<AudioSource>()) {
            ++sources;
            std::vector<float> samples;
            EXPECT_TRUE(media::synthesiseClip(src->clip, media::AudioSystem::kRate, samples))
                << o->path() << " plays \"" << src->clip << "\", which is not a sound";
        }
    EXPECT_GE(sources, 3);  // crash, cash, engine
    EXPECT_EQ(test::objectAt("CoinsSound").get<AudioSource>()->clip, "cash");
    EXPECT_EQ(test::objectAt("glassbreak").get<AudioSource>()->clip, "glassbreak");

    auto* hum = test::objectAt("EngineSound").get<AudioSource>();
    auto* drive = findWithTag("Player")->get<VehicleController>();
    ASSERT_TRUE(drive);
    EXPECT_TRUE(hum->playing() && hum->loop);
    drive->currentSpeed = 0;
    rt->frame(1.0 / 60);
    float idle = hum->pitch;
    drive->currentSpeed = drive->maxSpeed;
    rt->frame(1.0 / 60);
    EXPECT_GT(hum->pitch, idle + 0.5f);
}

}  // namespace
