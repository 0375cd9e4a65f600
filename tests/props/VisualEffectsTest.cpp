/*
 * Checks props that change how the scene looks, plus the jump to the main menu, by running frames
 * and reading the resulting state instead of pixels: colours, texture offsets, enabled flags,
 * active objects and the global skybox. The objects and the references a component needs are put
 * in place first, since the components act on a frame or on becoming active. Setting gathers what
 * the EnvironmentManager tests share.
 */
#include <cmath>

#include "engine/core/Runtime.h"
#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"
#include "props/EnvironmentManager.h"
#include "props/LevelManager.h"
#include "props/fadeout.h"
#include "props/lightscript.h"
#include "props/movetexture.h"
#include "props/AddTesting.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

using VisualEffects = PropsFixture;

TEST_F(VisualEffects, PictureFadesFromOpaqueWhiteAtTwentyFramesASecond) {
    SceneObject& pop = createObject("cashPopup");
    pop.setActive(false);
    auto& picture = pop.add<Image>();
    picture.colour = {1, 0, 0, 1};  // red: the fade starts from white, not from red
    pop.add<fadeout>();
    for (int round = 0; round < 2; ++round) {  // each showing fades afresh
        SCOPED_TRACE(round);
        pop.setActive(true);
        // Read before a frame has run: becoming active resets the colour to opaque white at once.
        std::vector<float> seen{picture.colour.a};
        EXPECT_EQ(picture.colour, (Color{1, 1, 1, 1}));
        // 30 frames of 0.05 s are 1.5 s, longer than the fade. Only changes are recorded, so the
        // frames after its end add nothing.
        for (int i = 0; i < 30; ++i) {
            rt.frame(0.05);
            if (picture.colour.a != seen.back()) seen.push_back(picture.colour.a);
            EXPECT_EQ(picture.colour.r, 1);
            EXPECT_EQ(picture.colour.g, 1);
        }
        // 1, 0.95 and so on down to 0.05 make 20 values; a 21st near 0 is allowed for below.
        ASSERT_GE(seen.size(), 20u);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_NEAR(seen[i - 1] - seen[i], 0.05f, 1e-4f) << i;
        EXPECT_GE(seen.back(), 0);
        EXPECT_LT(seen.back(), 0.05f + 1e-4f);
        EXPECT_LE(seen.size(), 21u);  // about one second: 1 down to 0.05 or 0
        // Hidden for a frame, so that the next round begins with a new activation.
        pop.setActive(false);
        rt.frame(0.05);
    }
}

TEST_F(VisualEffects, FadeStopsWhenThePictureIsHiddenAndFadeAwayFalseDoesNothing) {
    SceneObject& pop = createObject("crash");
    auto& picture = pop.add<Image>();
    pop.add<fadeout>();
    rt.frame(0.05);
    rt.frame(0.05);
    // Two frames in, the fade is under way, so a routine still running would change this value.
    const float at = picture.colour.a;
    pop.setActive(false);
    rt.frame(0.05);
    EXPECT_EQ(picture.colour.a, at);

    picture.colour = {0.5f, 0.5f, 0.5f, 0.5f};
    SceneObject& other = createObject("other");
    auto& still = other.add<fadeout>();
    other.add<Image>().colour = {0, 0, 1, 1};
    still.startRoutine(still.FadeImage(false));
    rt.frame(0.05);
    EXPECT_EQ(other.get<Image>()->colour, (Color{0, 0, 1, 1}));
}

TEST_F(VisualEffects, TextureScrollsOnItsOwnCopyOfTheMaterial) {
    auto water = std::make_shared<Material>();
    SceneObject& channel = createObject("channel");
    auto& rend = channel.add<MeshRenderer>();
    rend.setSharedMaterial(water);
    channel.add<movetexture>();
    SceneObject& bank = createObject("bank");
    bank.add<MeshRenderer>().setSharedMaterial(water);
    runUntil(3);
    EXPECT_NEAR(rend.drawn()->mainTextureOffset.x, 0, 1e-6f);
    // 3 s at 0.5 per second. The material that drawn() gives is the renderer's own copy by now.
    EXPECT_NEAR(rend.drawn()->mainTextureOffset.y, 1.5f, 1e-3f);
    EXPECT_EQ(water->mainTextureOffset, Vec2(0, 0));  // the shared material stays still
    EXPECT_EQ(bank.get<MeshRenderer>()->drawn(), water);
}

TEST_F(VisualEffects, BrakeLightMeshFollowsTheLightsIntensity) {
    SceneObject& lamp = createObject("brakeLight");
    auto& light = lamp.add<Light>();
    auto& mesh = createObject("lens", &lamp).add<MeshRenderer>();
    lamp.add<lightscript>().brakelight = &mesh;
    // Even 0.001 counts as lit; zero and negative values hide the mesh.
    for (auto [intensity, shown] : {std::pair{0.0f, false}, {0.001f, true}, {2.0f, true}, {0.0f, false}, {-1.0f, false}}) {
        light.intensity = intensity;
        rt.frame(kDt);
        EXPECT_EQ(mesh.enabled(), shown) << "intensity " << intensity;
    }
}

// Builds a scene that shows snow, with the forest hidden, and a manager whose references are
// filled in before the first frame. The manager's setting is snow unless a test changes it.
// createObject needs the runtime, so a Setting is made inside a test body.
struct Setting {
    MaterialRef snowSky = std::make_shared<Material>(), forestSky = std::make_shared<Material>();
    MaterialRef road = std::make_shared<Material>(), sides = std::make_shared<Material>();
    SceneObject* snowScenery;
    SceneObject* snowFall;
    SceneObject* forestScenery;
    EnvironmentManager* manager;
    Setting() {
        snowScenery = &createObject("snowScenery");
        snowFall = &createObject("snowFall");
        forestScenery = &createObject("trees");
        forestScenery->setActive(false);
        auto& m = createObject("EnvironmentManager").add<EnvironmentManager>();
        m.SnowSkyBox = snowSky;
        m.ForestSkyBox = forestSky;
        m.Road = road;
        m.RoadSides = sides;
        m.SnowTexture = "snowVerge";
        m.SnowRoadTexture = "snowRoad";
        m.ForestRoadTexture = "forestRoad";
        m.ForestSideTexture = "forestVerge";
        m.SnowEnvirementEelemets = snowScenery;
        m.SnowFall = snowFall;
        m.ForestEnvirementElements = forestScenery;
        manager = &m;
    }
};

TEST_F(VisualEffects, ForestSettingHidesTheSnowAndKeepsTheSnowSky) {
    Setting s;
    // Set before the first frame, so the forest applies from the start; the extra frames show that
    // it stays.
    s.manager->EnvirementName = EName::Forest;
    for (int i = 0; i < 3; ++i) rt.frame(kDt);
    EXPECT_FALSE(s.snowScenery->activeSelf());
    EXPECT_FALSE(s.snowFall->activeSelf());
    EXPECT_TRUE(s.forestScenery->activeSelf());
    EXPECT_EQ(s.road->colour, (Color{0.4f, 0.4f, 0.4f, 1}));
    EXPECT_EQ(s.road->mainTexture, "forestRoad");
    EXPECT_EQ(s.sides->mainTexture, "forestVerge");
    EXPECT_EQ(RenderSettings::skybox, s.snowSky);
}

TEST_F(VisualEffects, SnowSettingFromTheFirstFrameAndASwitchFromTheNext) {
    Setting s;
    rt.frame(kDt);
    EXPECT_TRUE(s.snowFall->activeSelf());  // start-up hid it, the first frame shows it
    EXPECT_TRUE(s.snowScenery->activeSelf());
    EXPECT_FALSE(s.forestScenery->activeSelf());
    EXPECT_EQ(s.road->colour, (Color{0.55f, 0.55f, 0.55f, 1}));
    EXPECT_EQ(s.road->mainTexture, "snowRoad");
    EXPECT_EQ(s.sides->mainTexture, "snowVerge");
    // Changing the field is enough: the manager picks up the new name on the next frame.
    s.manager->EnvirementName = EName::Forest;
    rt.frame(kDt);
    EXPECT_FALSE(s.snowFall->activeSelf());
    EXPECT_EQ(s.road->mainTexture, "forestRoad");
    logTexts();
    s.manager->setEnabled(false);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"script was removed"});
}

TEST_F(VisualEffects, SettingWithAMissingReferenceLogsOnceAndChangesNothing) {
    Setting s;
    s.manager->SnowFall = nullptr;
    logTexts();
    // Three frames but one line, so the complaint isn't repeated. The road's empty texture shows
    // that the whole setting is skipped, not just the snowfall.
    for (int i = 0; i < 3; ++i) rt.frame(kDt);
    auto log = logTexts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("SnowFall"), std::string::npos);
    EXPECT_EQ(s.road->mainTexture, "");
}

TEST_F(VisualEffects, TestingSendsThePlayerToTheMainMenu) {
    bool menuBuilt = false;
    // The builder itself sets the flag, so the test proves that the menu was really built and not
    // just made current.
    rt.registerScene(1, "menu", [&] { menuBuilt = true; });
    rt.registerScene(7, "probe", [] {
        createObject("LevelManager").add<LevelManager>();
        addTesting(createObject("testing"));
    });
    rt.loadSceneNow(7);
    // Two frames leave time for the change of scene to be asked for and then carried out.
    rt.frame(kDt);
    rt.frame(kDt);
    EXPECT_TRUE(menuBuilt);
    EXPECT_EQ(Scenes::current(), 1);  // the main menu
}

}  // namespace
