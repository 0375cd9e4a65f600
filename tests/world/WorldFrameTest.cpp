// Each setting of the world drawn offscreen from the chase camera: models read only
// when drawn, scenery standing above the horizon, lamplight at night. TS_TEST_PICTURES=dir
// keeps the frames as PNGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Models.h"
#include "platform/Rendering.h"
#include "platform/SceneObject.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

constexpr int W = 480, H = 270;

struct Rgb {
    int r, g, b;
    int lum() const { return (r * 3 + g * 6 + b) / 10; }
};

// The median colour of a picture, channel by channel.
Rgb median(const std::vector<uint8_t>& px) {
    std::vector<int> c[3];
    for (size_t i = 0; i + 3 < px.size(); i += 4)
        for (int k = 0; k < 3; ++k) c[k].push_back(px[i + size_t(k)]);
    int out[3];
    for (int k = 0; k < 3; ++k) {
        std::nth_element(c[k].begin(), c[k].begin() + std::ptrdiff_t(c[k].size() / 2), c[k].end());
        out[k] = c[k][c[k].size() / 2];
    }
    return {out[0], out[1], out[2]};
}

// A run of the game's scene `scene` (level `level` for the driving scene), with its
// pictures and models, none read yet.
struct SceneRun {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
    std::unique_ptr<PhysicsWorld> physics;
    SceneRun(int scene, int level = 0) {
        rt->setPrefs(std::make_unique<PreferenceStore>());
        physics = PhysicsWorld::install(*rt);
        TweenSystem::install(*rt);
        content::registerScenes();
        content::registerPictures();
        models::setModelFolder({});
        LevelSelection::Level_No = level;
        rt->loadSceneNow(scene);
    }
    ~SceneRun() {
        rt.reset();
        physics.reset();
    }
    void frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) rt->frame(dt);
    }
};

}  // namespace

TEST(WorldFrame, EachSettingLooksItsPart) {
    std::string why;
    if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
    struct Case {
        int level;
        const char* name;
        bool night;
    } cases[] = {{5, "carpark", false}, {30, "cityblock", false}, {50, "harbour", false}, {80, "night", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRun run(content::kDrivingScene, c.level);
        auto& rt = run.rt;
        run.frames(150);
        EXPECT_EQ(models::modelsRead(), 0);
        std::vector<uint8_t> px;
        ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, px, &why)) << why;
        if (const char* dir = std::getenv("TS_TEST_PICTURES"))
            render::writePng(std::string(dir) + "/world-" + c.name + ".png", W, H, px);
        EXPECT_GT(models::modelsRead(), 3);
        auto at = [&](int x, int y) {
            const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        // Just above the horizon (a quarter down the picture): scenery breaks the sky's
        // smooth gradient somewhere along the row.
        int changes = 0;
        for (int x = 1; x < W; ++x) {
            Rgb a = at(x - 1, H / 4 + 4), b = at(x, H / 4 + 4);
            changes += std::abs(a.lum() - b.lum()) > 12;
        }
        EXPECT_GT(changes, 6);
        // Night: dark, but lamplight shows somewhere on the lot.
        if (c.night) {
            int lit = 0, all = 0, sum = 0;
            for (int y = H / 3; y < H; y += 2)
                for (int x = 0; x < W; x += 2, ++all) {
                    int l = at(x, y).lum();
                    sum += l;
                    lit += l > 70;
                }
            EXPECT_LT(sum / all, 60);
            EXPECT_GT(lit, 20);
        }
    }
}


// Snow and forest levels, told from the others by what the screen shows: the course's
// ground and the verges seen from above, the sky straight up, and the flakes falling
// (drawn, in one draw) in front of the chase camera.
TEST(WorldFrame, SnowAndForestLevelsShowTheirGroundSkyAndFlakes) {
    std::string why;
    if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
    enum class Look { Plain, Snow, Forest };
    struct Case {
        int level;
        const char* name;
        Look look;
    } cases[] = {{5, "carpark", Look::Plain}, {55, "harbour", Look::Plain}, {15, "forest", Look::Forest},
                 {56, "snow", Look::Snow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneRun run(content::kDrivingScene, c.level);
        auto& rt = run.rt;
        run.frames(150);
        auto shot = [&](const std::string& what) {
            std::vector<uint8_t> px;
            EXPECT_TRUE(render::Offscreen::renderPixels(*rt, W, H, px, &why)) << why;
            if (const char* dir = std::getenv("TS_TEST_PICTURES"))
                render::writePng(std::string(dir) + "/dressed-" + c.name + "-" + what + ".png", W, H, px);
            return px;
        };
        // The flakes: the chase camera's view with and without them, nothing else changed.
        SceneObject* fall = findObject("SnowFall");
        EXPECT_EQ(fall != nullptr, c.look == Look::Snow);
        if (fall) {
            auto* field = fall->get<ParticleField>();
            ASSERT_NE(field, nullptr);
            const std::vector<uint8_t> with = shot("flakes");
            EXPECT_EQ(render::Renderer::active()->lastFrame().particleDraws, 1) << "all flakes in one draw";
            field->setEnabled(false);
            const std::vector<uint8_t> without = shot("noflakes");
            EXPECT_EQ(render::Renderer::active()->lastFrame().particleDraws, 0);
            field->setEnabled(true);
            int brighter = 0;
            for (size_t i = 0; i < with.size(); i += 4)
                brighter += (with[i] + with[i + 1] + with[i + 2]) > (without[i] + without[i + 1] + without[i + 2]) + 45;
            EXPECT_GT(brighter, 40) << "white flakes over the picture";
        }
        // Cameras of our own over the lot, over the verges and looking straight up.
        findObject("Canvas")->setActive(false);
        auto& probe = createObject("Probe");
        auto& cam = probe.add<Camera>();
        cam.depth = 10;
        cam.fieldOfView = 40;
        Vec3 centre(0.0f), size(20.0f);
        for (const auto& p : content::courseData(c.level).props)
            if (p.name == "Ground") centre = p.pos, size = p.size;
        auto look = [&](const std::string& what, Vec3 at, float pitch) {
            probe.setPosition(at);
            probe.setEulerAngles({pitch, 0, 0});
            return median(shot(what));
        };
        const Rgb ground = look("ground", centre + Vec3(0, 25, 0), 90);
        const Rgb verge = look("verge", centre + Vec3(-size.x * 0.5f - 90, 25, 0), 90);
        const Rgb sky = look("sky", centre + Vec3(0, 2, 0), -89);
        SCOPED_TRACE(::testing::Message() << "ground " << ground.r << "," << ground.g << "," << ground.b << " verge "
                                          << verge.r << "," << verge.g << "," << verge.b << " sky " << sky.r << ","
                                          << sky.g << "," << sky.b);
        // Clouds hide part of every sky; what is left of the zenith tells them apart.
        switch (c.look) {
        case Look::Plain:  // dark tarmac, grass or quay round it, a blue sky
            EXPECT_LT(ground.lum(), 100);
            EXPECT_LT(std::abs(ground.r - ground.b), 15);
            EXPECT_LT(verge.lum(), 190);
            EXPECT_GT(sky.b - sky.r, 30);
            break;
        case Look::Snow:  // white road and verges, the pale winter sky
            EXPECT_GT(ground.lum(), 115);
            EXPECT_LT(std::abs(ground.r - ground.b), 25);
            EXPECT_GT(verge.lum(), 200);
            EXPECT_LT(sky.b - sky.r, 26);
            break;
        case Look::Forest:  // a brown earth track, the woods' floor, the snow sky as start-up sets it
            EXPECT_GT(ground.r - ground.b, 25);
            EXPECT_LT(ground.lum(), 140);
            EXPECT_GT(verge.r, verge.b + 20);
            EXPECT_LT(verge.lum(), 120);
            EXPECT_LT(sky.b - sky.r, 26);
            break;
        }
    }
}

TEST(WorldFrame, TheHarboursChannelFlowsBesideTheQuay) {
    std::string why;
    if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
    SceneRun run(content::kDrivingScene, 50);
    auto& rt = run.rt;
    run.frames(1);
    findObject("Canvas")->setActive(false);  // the world alone
    SceneObject* channel = findObject("WaterChannel");
    ASSERT_NE(channel, nullptr);
    // A lookout over the quay, drawn over the chase camera's view, looking across the channel.
    auto& lookout = createObject("Lookout");
    lookout.setPosition(channel->position() + Vec3(0, 9, -24));
    lookout.setEulerAngles({22, 0, 0});
    auto& cam = lookout.add<Camera>();
    cam.depth = 10;
    auto pixel = [&](const std::vector<uint8_t>& px, Vec3 p) {
        Vec4 c = cam.projectionMatrix(float(W) / H) * cam.worldToCameraMatrix() * Vec4(p, 1);
        int x = int((c.x / c.w * 0.5f + 0.5f) * W), y = int((0.5f - c.y / c.w * 0.5f) * H);
        EXPECT_TRUE(x >= 2 && x < W - 2 && y >= 2 && y < H - 2) << "off the picture";
        x = std::clamp(x, 2, W - 3), y = std::clamp(y, 2, H - 3);
        int sum[3] = {0, 0, 0};
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                for (int k = 0; k < 3; ++k) sum[k] += px[(size_t(y + dy) * W + size_t(x + dx)) * 4 + size_t(k)];
        return Rgb{sum[0] / 25, sum[1] / 25, sum[2] / 25};
    };
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, before, &why)) << why;
    run.frames(90, 1.0 / 30);  // 3 s
    ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, after, &why)) << why;
    if (const char* dir = std::getenv("TS_TEST_PICTURES")) {
        render::writePng(std::string(dir) + "/harbour-channel-0.png", W, H, before);
        render::writePng(std::string(dir) + "/harbour-channel-3s.png", W, H, after);
    }
    // Water: blue over red, dark; it moves along the channel while the quay stays put.
    int moved = 0;
    for (float x : {-6.0f, -2.0f, 2.0f, 6.0f}) {
        const Vec3 water = channel->position() + Vec3(x, 0, 0);
        Rgb a = pixel(before, water), b = pixel(after, water);
        EXPECT_GT(a.b, a.r + 15) << x;
        moved += std::abs(a.lum() - b.lum()) + std::abs(a.b - b.b) > 3;
    }
    EXPECT_GE(moved, 2);
    const Vec3 quay = channel->position() + Vec3(0, 0, -15.5f);
    Rgb qa = pixel(before, quay), qb = pixel(after, quay);
    EXPECT_LE(std::abs(qa.lum() - qb.lum()), 2);
    EXPECT_LT(qa.b, qa.r + 15);
}

TEST(WorldFrame, TheMainMenuShowsItsOrbitingBackdropThroughItsVeil) {
    std::string why;
    if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
    SceneRun run(content::kMenuScene);
    auto& rt = run.rt;
    run.frames(30);
    std::vector<uint8_t> before, after;
    ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, before, &why)) << why;
    run.frames(120);  // 24 degrees of the orbit
    ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, after, &why)) << why;
    if (const char* dir = std::getenv("TS_TEST_PICTURES")) {
        render::writePng(std::string(dir) + "/menu-backdrop-0.png", W, H, before);
        render::writePng(std::string(dir) + "/menu-backdrop-2s.png", W, H, after);
    }
    EXPECT_GT(models::modelsRead(), 2);  // the trees, the lamps and the car were drawn
    // The world moves behind the buttons: in the veil's clear band a good part of the
    // picture changes.
    auto changed = [&](int y0, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x, ++all) {
                const uint8_t* a = &before[(size_t(y) * W + size_t(x)) * 4];
                const uint8_t* b = &after[(size_t(y) * W + size_t(x)) * 4];
                n += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 30;
            }
        return float(n) / float(all);
    };
    EXPECT_GT(changed(H * 3 / 10, H * 6 / 10), 0.1f);
}
