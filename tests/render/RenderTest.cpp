// Offscreen frames of a small scene: what is drawn where, render textures, culling masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "engine/render/GpuCache.h"
#include "engine/render/Textures.h"
#include "platform/Meshes.h"
#include "platform/Rendering.h"
#include "platform/Widgets.h"
#include "tests/support/TempDir.h"

using namespace ts;

namespace {

constexpr int W = 320, H = 180;

MaterialRef colour(float r, float g, float b) {
    auto m = std::make_shared<Material>();
    m->colour = {r, g, b, 1};
    return m;
}

struct Px {
    int r, g, b;
};

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
        rt = std::make_unique<Runtime>();
        auto& ground = createObject("Ground");
        auto& gr = ground.add<MeshRenderer>();
        gr.mesh = std::make_shared<Mesh>(meshes::plane({40, 40}));
        gr.setSharedMaterial(colour(0.2f, 0.7f, 0.2f));
        red = &box("Red", {-2, 0.5f, 0}, colour(0.9f, 0.1f, 0.1f));
        blue = &box("Blue", {2, 0.5f, 0}, colour(0.1f, 0.1f, 0.9f));
        auto& sun = createObject("Sun");
        sun.setEulerAngles({50, 30, 0});
        auto& l = sun.add<Light>();
        l.kind = Light::Kind::Directional;
        l.shadows = true;
        l.colour = {1, 1, 1, 1};
        camObj = &createObject("Camera");
        camObj->setPosition({0, 3, -8});
        camObj->setEulerAngles({15, 0, 0});
        cam = &camObj->add<Camera>();
        cam->clear = Camera::Clear::Sky;
    }
    void TearDown() override { rt.reset(); }

    SceneObject& box(const std::string& name, Vec3 at, MaterialRef m) {
        auto& o = createObject(name);
        o.setPosition(at);
        auto& r = o.add<MeshRenderer>();
        r.mesh = std::make_shared<Mesh>(meshes::box(Vec3(1.0f)));
        r.setSharedMaterial(std::move(m));
        return o;
    }

    void frame() {
        std::string why;
        ASSERT_TRUE(render::Offscreen::renderPixels(*rt, W, H, px, &why)) << why;
        if (const char* dir = std::getenv("TS_TEST_PICTURES")) {  // for looking at failures
            auto* info = testing::UnitTest::GetInstance()->current_test_info();
            render::writePng(std::string(dir) + "/" + info->name() + std::to_string(shots++) + ".png", W, H, px);
        }
    }
    int shots = 0;
    Px at(int x, int y) const {
        const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // The pixel a world point lands on in the main camera.
    Px atWorld(Vec3 p) const {
        Mat4 vp = cam->projectionMatrix(float(W) / H) * cam->worldToCameraMatrix();
        Vec4 c = vp * Vec4(p, 1);
        Vec3 n = Vec3(c) / c.w;
        int x = int((n.x * 0.5f + 0.5f) * W), y = int((0.5f - n.y * 0.5f) * H);
        return at(std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1));
    }

    std::unique_ptr<Runtime> rt;
    SceneObject* camObj = nullptr;
    Camera* cam = nullptr;
    SceneObject* red = nullptr;
    SceneObject* blue = nullptr;
    std::vector<uint8_t> px;
};

bool reddish(Px p) { return p.r > 2 * p.g && p.r > 2 * p.b && p.r > 60; }
bool bluish(Px p) { return p.b > 2 * p.r && p.b > 2 * p.g && p.b > 60; }
bool greenish(Px p) { return p.g > p.r + 30 && p.g > p.b + 30; }

}  // namespace

TEST_F(RenderScene, SceneAndInterfaceLandWhereExpected) {
    auto& panel = createObject("Panel");
    auto& rect = panel.add<UiRect>();
    rect.anchorMin = rect.anchorMax = {0, 1};  // top left corner
    rect.pivot = {0, 1};
    rect.anchoredPosition = {20, -20};
    rect.size = {600, 300};
    auto& img = panel.add<Image>();
    img.picture = "white";
    img.colour = {1, 0.85f, 0, 1};
    auto& label = createObject("Label", &panel);
    auto& lr = label.add<UiRect>();
    lr.anchorMin = {0, 0};
    lr.anchorMax = {1, 1};
    lr.size = {0, 0};
    auto& text = label.add<TextLabel>();
    text.text = "CASH 120";
    text.fontSize = 160;
    text.colour = {0, 0, 0, 1};
    frame();

    // Not blank: many colours.
    std::set<uint32_t> colours;
    for (size_t i = 0; i < px.size(); i += 4 * 7) colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
    EXPECT_GT(colours.size(), 20u);

    EXPECT_TRUE(reddish(atWorld({-2, 0.5f, -0.5f})));
    EXPECT_TRUE(bluish(atWorld({2, 0.5f, -0.5f})));
    EXPECT_TRUE(greenish(atWorld({0, 0, -3})));
    Px sky = at(W - 10, 5);
    EXPECT_GT(sky.b, sky.r);  // sky above the horizon
    EXPECT_GT(sky.b, 120);

    // The panel is 600x300 units of 1920x1080 at the top left: in pixels of a 320x180 picture, scale 1/6.
    int yellowish = 0, dark = 0;
    for (int y = 5; y < 52; ++y)
        for (int x = 5; x < 102; ++x) {
            Px p = at(x, y);
            if (p.r > 200 && p.g > 170 && p.b < 80) ++yellowish;
            if (p.r < 90 && p.g < 90 && p.b < 90) ++dark;
        }
    EXPECT_GT(yellowish, 2500);  // most of the panel
    EXPECT_GT(dark, 100);        // and the text on it
    Px corner = at(1, 1);        // the 20-unit margin stays scene
    EXPECT_FALSE(corner.r > 200 && corner.g > 170 && corner.b < 80);
}

TEST_F(RenderScene, TurnedAndScaledWidgetsDrawTurnedWithTheirChildren) {
    // A yellow bar of 600x120 units about the canvas centre with a magenta end cap, turned
    // a quarter (counter-clockwise): it stands up, the cap on top.
    auto widget = [](const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 size, Color c) -> SceneObject& {
        auto& o = createObject(name, parent);
        auto& r = o.add<UiRect>();
        r.anchorMin = r.anchorMax = r.pivot = anchor;
        r.size = size;
        auto& img = o.add<Image>();
        img.picture = "white";
        img.colour = c;
        return o;
    };
    auto& bar = widget("Bar", nullptr, {0.5f, 0.5f}, {600, 120}, {1, 0.85f, 0, 1});
    widget("Cap", &bar, {1, 0.5f}, {60, 120}, {1, 0, 1, 1});
    auto magenta = [](Px p) { return p.r > 200 && p.b > 200 && p.g < 60; };
    auto yellow = [](Px p) { return p.r > 200 && p.g > 170 && p.b < 80; };
    // Canvas units to pixels of the 320x180 picture: a sixth, y down.
    auto atCanvas = [&](float x, float y) { return at(int(x / 6), int((1080 - y) / 6)); };
    frame();
    EXPECT_TRUE(yellow(atCanvas(1150, 540)));
    EXPECT_TRUE(magenta(atCanvas(1240, 540)));
    bar.setLocalRotation(glm::angleAxis(glm::radians(90.0f), Vec3(0, 0, 1)));
    frame();
    EXPECT_FALSE(yellow(atCanvas(1150, 540)));
    EXPECT_FALSE(magenta(atCanvas(1240, 540)));
    EXPECT_TRUE(yellow(atCanvas(960, 730)));
    EXPECT_TRUE(magenta(atCanvas(960, 820)));
    EXPECT_TRUE(yellow(atCanvas(960, 300)));
    // Halved about its pivot: the cap (of fixed size) comes in to the bar's new end.
    bar.setLocalScale({0.5f, 0.5f, 0});
    frame();
    EXPECT_TRUE(magenta(atCanvas(960, 660)));
    EXPECT_FALSE(yellow(atCanvas(960, 300)));
}

TEST_F(RenderScene, HiddenWidgetsAreNotDrawnNorTheirChildren) {
    auto& panel = createObject("Panel");
    auto& rect = panel.add<UiRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0, 1};
    rect.size = {600, 300};
    auto& img = panel.add<Image>();
    img.picture = "white";
    img.colour = {1, 0, 1, 1};
    auto& child = createObject("Child", &panel);
    auto& cr = child.add<UiRect>();
    cr.anchorMin = cr.anchorMax = cr.pivot = {0, 1};
    cr.anchoredPosition = {0, -400};  // below the panel, on the world
    cr.size = {300, 150};
    child.add<Image>().picture = "white";
    child.get<Image>()->colour = {1, 0, 1, 1};
    auto magenta = [](Px p) { return p.r > 200 && p.b > 200 && p.g < 60; };
    frame();
    EXPECT_TRUE(magenta(at(50, 25)));
    EXPECT_TRUE(magenta(at(25, 80)));
    rect.hidden = true;
    frame();
    EXPECT_FALSE(magenta(at(50, 25)));
    EXPECT_FALSE(magenta(at(25, 80)));
}

TEST_F(RenderScene, ShadowDarkensTheGroundBesideABox) {
    // Sun from the left, 45 degrees up: the red box shades the ground on its right.
    findObject("Sun")->setEulerAngles({45, 90, 0});
    frame();
    Px lit = atWorld({-3.5f, 0, 0});
    Px shade = atWorld({-1.1f, 0, 0});
    EXPECT_TRUE(greenish(lit));
    EXPECT_GT(lit.g, shade.g + 25);
    RenderSettings::shadows = false;
    frame();
    Px noShadow = atWorld({-1.1f, 0, 0});
    EXPECT_GT(noShadow.g, shade.g + 25);
}

TEST_F(RenderScene, ShadowEdgeIsASoftRamp) {
    // Sun from the left: the red box's shadow ends at about x = -0.5, an edge running away
    // from the camera, which a row of the picture crosses.
    findObject("Sun")->setEulerAngles({45, 90, 0});
    frame();
    const int shade = atWorld({-1.0f, 0, 0}).g, lit = atWorld({0.2f, 0, 0}).g;
    ASSERT_GT(lit, shade + 25);
    Mat4 vp = cam->projectionMatrix(float(W) / H) * cam->worldToCameraMatrix();
    auto column = [&](float x) {
        Vec4 c = vp * Vec4(x, 0, 0, 1);
        return int((c.x / c.w * 0.5f + 0.5f) * W);
    };
    Vec4 c = vp * Vec4(-0.5f, 0, 0, 1);
    const int row = int((0.5f - c.y / c.w * 0.5f) * H);
    int between = 0, last = 0;
    for (int x = column(-1.0f); x <= column(0.2f); ++x) {
        int g = at(x, row).g;
        EXPECT_GE(g, last - 2) << "the ramp goes back at column " << x;
        last = std::max(last, g);
        if (g > shade + (lit - shade) / 6 && g < lit - (lit - shade) / 6) ++between;
    }
    // The four-tap edge is a ramp of six pixels here; a single filtered compare gives two.
    EXPECT_GE(between, 4) << "a hard shadow edge";
}

TEST_F(RenderScene, ShadowsOfStillCastersAreKeptAndFollowWhatMovesOrGoes) {
    // Casters that stand still are drawn into a map kept between frames: the picture must
    // be the one a fresh map gives, and follow a caster that moves, goes or comes.
    findObject("Sun")->setEulerAngles({45, 90, 0});
    frame();
    const std::vector<uint8_t> first = px;
    for (int i = 0; i < 40; ++i) frame();  // both boxes stand still long enough to be kept
    EXPECT_EQ(px, first) << "the kept map draws another picture than a fresh one";

    Px blueShade = atWorld({2.9f, 0, 0});  // the blue box shades the ground on its right
    Px beyond = atWorld({5.9f, 0, 0});
    EXPECT_GT(beyond.g, blueShade.g + 25);
    // The blue box moves 3 m to the right, in steps over some frames.
    for (int i = 1; i <= 6; ++i) {
        blue->setPosition({2 + 0.5f * float(i), 0.5f, 0});
        frame();
    }
    EXPECT_GT(atWorld({2.9f, 0, 0}).g, blueShade.g + 25) << "the shadow stayed where the box was";
    EXPECT_LT(atWorld({5.9f, 0, 0}).g, beyond.g - 25) << "the moving box throws no shadow";
    EXPECT_GT(atWorld({4.4f, 0, 0}).g, blueShade.g + 25) << "the moving box leaves its shadows behind";
    for (int i = 0; i < 40; ++i) frame();  // kept again where it stopped
    EXPECT_LT(atWorld({5.9f, 0, 0}).g, beyond.g - 25);

    // A kept caster that goes takes its shadow along at once; one that comes brings it.
    Px redShade = atWorld({-1.1f, 0, 0});
    red->setActive(false);
    frame();
    EXPECT_GT(atWorld({-1.1f, 0, 0}).g, redShade.g + 25);
    red->setActive(true);
    frame();
    EXPECT_EQ(atWorld({-1.1f, 0, 0}).g, redShade.g);
}

TEST_F(RenderScene, ThingsSmallerThanAPixelAreLeftOutButNotLights) {
    frame();
    const int before = render::Renderer::active()->lastFrame().objectsDrawn;
    const std::vector<uint8_t> picture = px;
    // About 0.2 pixels across at this distance: one dull, one glowing; and one of two pixels.
    box("Speck", {0, 0.5f, 0}, colour(1, 1, 1)).setLocalScale(Vec3(0.01f));
    auto glow = colour(1, 1, 0);
    glow->emission = {1, 1, 0, 1};
    box("Glint", {0.5f, 0.5f, 0}, glow).setLocalScale(Vec3(0.01f));
    box("Pebble", {-0.5f, 0.5f, 0}, colour(1, 1, 1)).setLocalScale(Vec3(0.12f));
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().objectsDrawn, before + 2);
    findObject("Pebble")->setActive(false);
    findObject("Glint")->setActive(false);
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().objectsDrawn, before);
    EXPECT_EQ(px, picture);
    // Nearer, the speck covers pixels and is drawn.
    findObject("Speck")->setLocalScale(Vec3(0.3f));
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().objectsDrawn, before + 1);
}

TEST_F(RenderScene, CameraDrawsOnlyItsPartOfThePicture) {
    frame();
    const std::vector<uint8_t> whole = px;
    const int before = render::Renderer::active()->lastFrame().objectsDrawn;
    ASSERT_TRUE(reddish(atWorld({-2, 0.5f, -0.5f})));
    // The right half only: the red box on the left is not drawn, and the left half keeps
    // the last picture even though the box moved there.
    cam->drawnPart = {0.5f, 0, 1, 1};
    red->setPosition({-2, 1.5f, 0});
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().objectsDrawn, before - 1);
    int leftChanged = 0, rightSame = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            size_t i = (size_t(y) * W + size_t(x)) * 4;
            bool same = std::equal(&px[i], &px[i] + 3, &whole[i]);
            if (x < W / 2 - 1) leftChanged += same ? 0 : 1;
            else if (x > W / 2 + 1 && same) ++rightSame;
        }
    EXPECT_EQ(leftChanged, 0);
    EXPECT_GT(rightSame, W * H / 2 * 9 / 10);  // the same scene there
    cam->drawnPart = {0, 0, 1, 1};
    frame();
    EXPECT_TRUE(reddish(atWorld({-2, 1.5f, -0.5f})));
}

TEST_F(RenderScene, PointAndSpotLightsArePerPixelUpToTheCountThenPerVertex) {
    // Night: no ambient, the sun off. A point light over the ground left of the boxes,
    // a spot light pointing down right of them.
    RenderSettings::ambient = {0, 0, 0, 1};
    findObject("Sun")->get<Light>()->intensity = 0;
    auto& p = createObject("Lamp");
    p.setPosition({-4, 1, -2});
    auto& pl = p.add<Light>();
    pl.kind = Light::Kind::Point;
    pl.range = 4;
    pl.intensity = 2;
    auto& s = createObject("Spot");
    s.setPosition({4, 3, -2});
    s.setEulerAngles({90, 0, 0});  // pointing straight down
    auto& sl = s.add<Light>();
    sl.kind = Light::Kind::Spot;
    sl.range = 10;
    sl.spotAngle = 40;
    sl.intensity = 2;
    // Beyond the per-pixel count the lights are lit per vertex: they reach a ground split
    // into half-metre cells, not one whose only vertices are its far corners.
    struct Case {
        int count, cells;
        bool pointLit, spotLit;
    } cases[] = {{4, 1, true, true}, {0, 1, false, false}, {0, 80, true, true}, {1, 80, true, true}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " per pixel, ground of " + std::to_string(c.cells) + " cells");
        RenderSettings::pixelLightCount = c.count;
        findObject("Ground")->get<MeshRenderer>()->mesh = std::make_shared<Mesh>(meshes::plane({40, 40}, c.cells, c.cells));
        frame();
        EXPECT_EQ(atWorld({-4, 0, -2}).g > 60, c.pointLit);
        EXPECT_EQ(atWorld({4, 0, -2}).g > 60, c.spotLit);
        EXPECT_LT(atWorld({0, 0, -5}).g, 20);      // between them: dark
        EXPECT_LT(atWorld({4, 0, -4.5f}).g, 20);   // outside the spot's cone
    }
}

TEST_F(RenderScene, FogFadesFarThingsIntoItsColourAndTheSkyMeetsIt) {
    auto& far = box("Far", {0, 4, 220}, colour(0.9f, 0.1f, 0.1f));
    far.setLocalScale(Vec3(12.0f));
    cam->farClip = 400;
    frame();
    EXPECT_TRUE(reddish(atWorld({0, 4, 220})));
    Atmosphere& air = RenderSettings::atmosphere;
    air.fogColour = {0.8f, 0.2f, 0.9f, 1};
    air.horizon = air.fogColour;
    air.fogStart = 20;
    air.fogDensity = 1.0f / 60;
    frame();
    Px fogged = atWorld({0, 4, 220});
    EXPECT_NEAR(fogged.r, 204, 12);
    EXPECT_NEAR(fogged.b, 230, 12);
    EXPECT_TRUE(reddish(atWorld({-2, 0.5f, 0})));  // near things keep their colour
    // Just below the horizon, past the ground's edge, the sky is the fog.
    Px below = atWorld(camObj->position() + Vec3(60, -1.5f, 400));
    EXPECT_NEAR(below.r, 204, 12);
    EXPECT_NEAR(below.g, 51, 12);
}

TEST_F(RenderScene, RendererPreparedOnFirstDrawAndDrawnAtEachPlace) {
    auto& row = createObject("Row");
    auto& r = row.add<MeshRenderer>();
    int prepared = 0;
    r.prepare = [&prepared](MeshRenderer& mr) {
        ++prepared;
        mr.mesh = std::make_shared<Mesh>(meshes::box(Vec3(1.0f)));
        mr.setSharedMaterial(colour(0.1f, 0.1f, 0.9f));
        mr.instances = {glm::translate(Mat4(1.0f), Vec3(-4, 0.5f, 3)), glm::translate(Mat4(1.0f), Vec3(4, 0.5f, 3))};
    };
    for (int i = 0; i < 5; ++i) rt->frame(1.0 / 60);  // frames without a renderer draw nothing
    EXPECT_EQ(prepared, 0);
    EXPECT_FALSE(r.mesh);
    frame();
    frame();
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(bluish(atWorld({-4, 0.5f, 3})));
    EXPECT_TRUE(bluish(atWorld({4, 0.5f, 3})));
    EXPECT_TRUE(greenish(atWorld({0, 0, 3})));  // nothing at the object itself
    // One place out of view is culled, the other still drawn.
    r.instances[0] = glm::translate(Mat4(1.0f), Vec3(0, 0.5f, -40));
    frame();
    EXPECT_TRUE(bluish(atWorld({4, 0.5f, 3})));
}

TEST_F(RenderScene, SmallOnThePictureAMeshDrawsItsStandIns) {
    // A ball (224 triangles) whose stand-in is a box (12) under 10 pixels, and the box's
    // a square (2) under `boxBelow`. The ball's bounds are 0.87 m in radius: about 19
    // pixels on this picture at 8 m along the view, 3.7 at 37 m, 1.2 at 100 m.
    auto ball = [](float boxBelow) {
        // Upright, facing the camera.
        Mesh square = meshes::transformed(meshes::plane({1.5f, 1.5f}),
                                          glm::rotate(Mat4(1.0f), glm::radians(-90.0f), Vec3(1, 0, 0)));
        square.computeBounds();
        Mesh box = meshes::box(Vec3(1.0f));
        box.computeBounds();
        box.simpler = std::make_shared<const Mesh>(std::move(square));
        box.simplerBelow = boxBelow;
        Mesh m = meshes::sphere(0.5f, 16, 8);
        m.computeBounds();
        m.simpler = std::make_shared<const Mesh>(std::move(box));
        m.simplerBelow = 10;
        return std::make_shared<const Mesh>(std::move(m));
    };
    const auto litTriangles = [] {
        const auto& f = render::Renderer::active()->lastFrame();
        return f.triangles - f.shadowTriangles;
    };
    frame();
    const long without = litTriangles();
    struct Case {
        const char* what;
        float z;
        float boxBelow;
        long drawn;
    } cases[] = {
        {"near: the ball itself", 0, 5, 224},
        {"small: its stand-in", 30, 3, 12},
        {"under the stand-in's own threshold too: the square", 30, 5, 2},
        {"far: the last stand-in", 92, 5, 2},
    };
    auto& o = createObject("Ball");
    auto& r = o.add<MeshRenderer>();
    r.setSharedMaterial(colour(0.9f, 0.1f, 0.1f));
    r.castShadows = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r.mesh = ball(c.boxBelow);
        o.setPosition({0, 1, c.z});
        frame();
        EXPECT_EQ(litTriangles() - without, c.drawn);
        EXPECT_TRUE(reddish(atWorld({0, 1, c.z}))) << "drawn where it stands";
    }
}

TEST_F(RenderScene, FacesLookingAwayAreLeftOutAndThePictureStays) {
    // A row of twelve upright bars (144 triangles, every face along an axis), drawn at
    // places left of the eye, right of it and around it, near and far, turned and
    // stretched; and once more from where the eye is inside one place's bounds.
    Mesh bars;
    for (int i = 0; i < 12; ++i)
        meshes::append(bars, meshes::box({0.06f, 1.6f, 0.06f}), glm::translate(Mat4(1.0f), Vec3(-1.1f + 0.2f * float(i), 0.8f, 0)));
    bars.computeBounds();
    auto& o = createObject("Fence");
    auto& r = o.add<MeshRenderer>();
    r.mesh = std::make_shared<const Mesh>(std::move(bars));
    r.setSharedMaterial(colour(0.9f, 0.1f, 0.1f));
    for (float x : {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f})
        for (float z : {-2.0f, 4.0f, 14.0f})
            r.instances.push_back(glm::scale(glm::rotate(glm::translate(Mat4(1.0f), Vec3(x, 0, z)), glm::radians(x * 4),
                                                         Vec3(0, 1, 0)),
                                             Vec3(1.2f, 1, 1)));
    const auto litTriangles = [] {
        const auto& f = render::Renderer::active()->lastFrame();
        return f.triangles - f.shadowTriangles;
    };
    struct View {
        Vec3 eye;
        long fewerAtLeast;  // triangles
    } views[] = {{{0, 3, -8}, 15 * 144 / 4}, {{0.4f, 1.2f, -2.02f}, 1}};
    for (const auto& [eye, fewer] : views) {
        SCOPED_TRACE(eye.z);
        camObj->setPosition(eye);
        render::GpuCache::splitByFacing = false;
        frame();
        const std::vector<uint8_t> whole = px;
        const long all = litTriangles();
        render::GpuCache::splitByFacing = true;
        frame();
        EXPECT_EQ(px, whole);
        EXPECT_LE(litTriangles(), all - fewer);
    }
}

TEST_F(RenderScene, OwnLightLampsWithoutRangeAndLightPools) {
    // Night: no ambient, no sun, every light per pixel.
    RenderSettings::ambient = {0, 0, 0, 1};
    findObject("Sun")->get<Light>()->intensity = 0;
    RenderSettings::pixelLightCount = 4;
    auto lens = colour(0.9f, 0.1f, 0.1f);
    lens->emission = {1, 1, 1, 1};
    red->get<MeshRenderer>()->setSharedMaterial(lens);
    auto& lamp = createObject("Lamp");
    lamp.setPosition({0, 1, -2});
    auto& l = lamp.add<Light>();
    l.range = 0;  // on, lighting nothing
    l.intensity = 5;
    auto& pool = createObject("Pool");
    pool.setPosition({2, 0.02f, -3});
    auto& pr = pool.add<MeshRenderer>();
    pr.mesh = std::make_shared<Mesh>(meshes::plane({2, 2}));
    auto glow = colour(1, 0.9f, 0.6f);
    glow->blend = Material::Blend::Light;
    glow->emission = {1, 1, 1, 1};  // lamplight does not need light to shine
    pr.setSharedMaterial(glow);
    RenderSettings::atmosphere.fogDensity = 0;
    frame();
    EXPECT_TRUE(reddish(atWorld({-2, 0.5f, 0})));
    EXPECT_GT(atWorld({-2, 0.5f, 0}).r, 200);
    EXPECT_LT(atWorld({0, 0, -2}).g, 10);  // under the lamp: dark
    Px shown = atWorld({2, 0, -3});  // over black ground a pool shows its own colour
    EXPECT_NEAR(shown.r, 255, 8);
    EXPECT_NEAR(shown.b, 153, 12);
    RenderSettings::ambient = {0.3f, 0.3f, 0.3f, 1};
    glow->colour = {0.2f, 0.2f, 0.2f, 1};
    frame();
    Px beside = atWorld({-0.5f, 0, -3}), under = atWorld({2, 0, -3});
    EXPECT_GT(under.g, beside.g + 40);  // the ground beneath is brighter, still green
    EXPECT_TRUE(greenish(under));
}

TEST_F(RenderScene, AddedLightFadesToNothingInTheFog) {
    // Light added to what lies beneath is fogged towards black: a glow near the eye shows
    // fully, one deep in the fog adds nothing to what is behind it.
    Atmosphere& air = RenderSettings::atmosphere;
    air.fogColour = {0.5f, 0.5f, 0.5f, 1};
    air.fogStart = 10;
    air.fogDensity = 1.0f / 30;
    cam->farClip = 400;
    const Vec3 nearAt{2, 0.02f, -3}, farAt{0, 5, 150};
    frame();
    const Px nearBare = atWorld(nearAt), farBare = atWorld(farAt);
    auto glow = colour(0.6f, 0.6f, 0.6f);
    glow->blend = Material::Blend::Light;
    glow->emission = {1, 1, 1, 1};
    auto& pool = createObject("Pool");
    pool.setPosition(nearAt);
    auto& pr = pool.add<MeshRenderer>();
    pr.mesh = std::make_shared<Mesh>(meshes::plane({2, 2}));
    pr.setSharedMaterial(glow);
    box("FarGlow", farAt, glow).setLocalScale(Vec3(10.0f));
    frame();
    EXPECT_GT(atWorld(nearAt).r, nearBare.r + 100);
    EXPECT_NEAR(atWorld(farAt).g, farBare.g, 2);
    EXPECT_NEAR(atWorld(farAt).r, farBare.r, 2);
    air.fogDensity = 0;  // in clear air the far glow shows
    frame();
    EXPECT_GT(atWorld(farAt).r, farBare.r + 60);
}

TEST_F(RenderScene, TextureLimitSkipsTopMipLevels) {
    pictures::addSurface("tiles", [](pictures::Pixels& out) {
        out.resize(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) out.at(x, y)[(x / 32 + y / 32) % 3] = out.at(x, y)[3] = 255;
    });
    auto* r = render::Offscreen::renderer(W, H);
    ASSERT_NE(r, nullptr);
    struct Case {
        int limit, width;
    } cases[] = {{0, 256}, {1, 128}, {2, 64}, {0, 256}};
    for (auto c : cases) {
        RenderSettings::textureLimit = c.limit;
        EXPECT_EQ(r->textureWidth("tiles"), c.width) << c.limit;
    }
    EXPECT_EQ(r->textureWidth("no such texture"), 0);
}

TEST_F(RenderScene, CullingMaskHidesALayer) {
    red->setLayer(8);
    struct Case {
        uint32_t mask;
        bool redSeen;
    } cases[] = {{0xffffffffu, true}, {~(1u << 8), false}, {1u << 8, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.mask);
        cam->cullingMask = c.mask;
        frame();
        EXPECT_EQ(reddish(atWorld({-2, 0.5f, -0.5f})), c.redSeen);
    }
    cam->cullingMask = 1u << 8;  // only the red box: the blue one and the ground go
    frame();
    EXPECT_FALSE(bluish(atWorld({2, 0.5f, -0.5f})));
    EXPECT_FALSE(greenish(atWorld({0, 0, -3})));
}

// A particle field: every particle in one draw, white specks over the picture; a camera
// whose mask leaves out its layer, or the field switched off, draws the picture without.
TEST_F(RenderScene, ParticleFieldDrawsInOneCallOnItsLayer) {
    frame();
    const std::vector<uint8_t> plain = px;
    auto& field = createObject("Snow").add<ParticleField>();
    field.count = 4000;
    field.extent = {14, 8, 14};
    field.above = 0;
    field.size = 0.12f;
    field.texture = "white";
    field.object().setLayer(6);
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().particleDraws, 1);
    int brighter = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        brighter += px[i] + px[i + 1] + px[i + 2] > plain[i] + plain[i + 1] + plain[i + 2] + 60;
    EXPECT_GT(brighter, 200);
    cam->cullingMask = ~(1u << 6);
    frame();
    EXPECT_EQ(render::Renderer::active()->lastFrame().particleDraws, 0);
    EXPECT_TRUE(px == plain);
    cam->cullingMask = 0xffffffffu;
    field.setEnabled(false);
    frame();
    EXPECT_TRUE(px == plain);
}

// Flakes whose centres lie just past the top of the picture still show the half of them
// that reaches into it, as a square of their size would: nothing vanishes at the edge.
TEST_F(RenderScene, ParticlesPastTheEdgeShowWhatReachesIn) {
    // The field's box, a small one, is 2 m over the eye; the camera looks up at 53.4
    // degrees, so the box's centre is about 18 pixels over the top of the 60-degree view.
    camObj->setEulerAngles({-53.4f, 0, 0});
    frame();
    const std::vector<uint8_t> plain = px;
    auto& field = createObject("Snow").add<ParticleField>();
    field.count = 60;
    field.extent = {0.3f, 0.3f, 0.3f};
    field.above = 2;
    field.fall = {0, 0, 0};
    field.sway = 0;
    field.size = 0.7f;
    field.texture = "white";
    frame();
    auto brighterIn = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < W; ++x) {
                const size_t i = (size_t(y) * W + size_t(x)) * 4;
                n += px[i] + px[i + 1] + px[i + 2] > plain[i] + plain[i + 1] + plain[i + 2] + 60;
            }
        return n;
    };
    EXPECT_GT(brighterIn(0, 4), 40) << "the flakes' lower halves along the top edge";
    EXPECT_EQ(brighterIn(H / 2, H), 0) << "and nothing of them far from it";
}

TEST_F(RenderScene, RenderTextureCameraFeedsAPicture) {
    // A second camera looking only at the blue box, drawn into a texture shown full screen
    // over the scene.
    auto tex = std::make_shared<RenderTexture>();
    tex->name = "MirrorView";
    tex->width = 64;
    tex->height = 64;
    auto& mirror = createObject("MirrorCam");
    mirror.setPosition({2, 0.5f, -3});
    auto& mc = mirror.add<Camera>();
    mc.target = tex;
    mc.clear = Camera::Clear::Colour;
    mc.clearColour = {0, 0, 0, 1};
    mc.depth = -1;
    auto& view = createObject("MirrorFrame");
    auto& r = view.add<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    auto& img = view.add<Image>();
    img.picture = "MirrorView";
    frame();
    EXPECT_TRUE(bluish(at(W / 2, H / 2)));  // the box fills the middle of the view
    Px edge = at(2, 2);                      // black clear around it
    EXPECT_LT(edge.r + edge.g + edge.b, 40);

    mc.setEnabled(false);  // a disabled camera leaves its texture as it was
    mirror.setPosition({-2, 0.5f, -3});
    frame();
    EXPECT_TRUE(bluish(at(W / 2, H / 2)));
    mc.setEnabled(true);
    frame();
    EXPECT_TRUE(reddish(at(W / 2, H / 2)));
}

TEST_F(RenderScene, CamerasDrawingEveryOtherFrameTakeTurnsAndDrawAtOnceWhenEnabled) {
    // Two views into textures, left and right halves of the screen, each every other frame.
    Camera* views[2];
    for (int i = 0; i < 2; ++i) {
        auto tex = std::make_shared<RenderTexture>();
        tex->name = i ? "RightView" : "LeftView";
        tex->width = tex->height = 32;
        auto& o = createObject(tex->name + "Cam");
        o.setPosition({2, 0.5f, -3});  // looking at the blue box
        auto& c = o.add<Camera>();
        c.target = tex;
        c.clear = Camera::Clear::Colour;
        c.clearColour = {0, 0, 0, 1};
        c.depth = -1;
        c.refreshEvery = 2;
        views[i] = &c;
        auto& frame = createObject(tex->name + "Frame");
        auto& r = frame.add<UiRect>();
        r.anchorMin = {i * 0.5f, 0};
        r.anchorMax = {i * 0.5f + 0.5f, 1};
        r.size = {0, 0};
        frame.add<Image>().picture = tex->name;
    }
    auto* renderer = render::Renderer::active();
    ASSERT_TRUE(renderer);
    frame();  // both are new: both draw
    EXPECT_EQ(renderer->lastFrame().cameras, 3);
    EXPECT_TRUE(bluish(at(W / 4, H / 2)));
    EXPECT_TRUE(bluish(at(3 * W / 4, H / 2)));

    // Now they take turns: the one that draws shows the red box, the other still the blue.
    for (auto* v : views) v->object().setPosition({-2, 0.5f, -3});
    frame();
    EXPECT_EQ(renderer->lastFrame().cameras, 2);
    bool leftFirst = reddish(at(W / 4, H / 2));
    EXPECT_NE(leftFirst, reddish(at(3 * W / 4, H / 2)));
    frame();
    EXPECT_EQ(renderer->lastFrame().cameras, 2);
    EXPECT_TRUE(reddish(at(W / 4, H / 2)));
    EXPECT_TRUE(reddish(at(3 * W / 4, H / 2)));

    // Switched off and on again: it draws in its first frame back.
    views[0]->setEnabled(false);
    frame();
    views[0]->object().setPosition({2, 0.5f, -3});
    views[0]->setEnabled(true);
    frame();
    EXPECT_TRUE(bluish(at(W / 4, H / 2)));
}

TEST_F(RenderScene, BuffersOfGoneMeshesAreFreed) {
    auto* renderer = render::Renderer::active();
    ASSERT_TRUE(renderer);
    for (int i = 0; i < 121; ++i) renderer->render();  // earlier tests' meshes are gone too
    size_t before = renderer->meshesOnGpu();
    // Objects with meshes of their own, drawn once, then gone with their meshes.
    std::vector<SceneObject*> made;
    for (int i = 0; i < 10; ++i) made.push_back(&box("Temp" + std::to_string(i), {float(i) - 5, 2, 2}, colour(1, 1, 0)));
    frame();
    EXPECT_EQ(renderer->meshesOnGpu(), before + 10);
    for (auto* o : made) destroy(*o);
    rt->frame(1.0 / 60);
    for (int i = 0; i < 130; ++i) renderer->render();
    EXPECT_EQ(renderer->meshesOnGpu(), before);
}

TEST_F(RenderScene, PictureNamedAfterTheAtlasWasMadeIsDrawn) {
    frame();  // the atlas exists
    // A family whose members become known only from now on, drawn as a gradient.
    pictures::addPictureFamily({[](std::string_view n) { return n.substr(0, 9) == "gradient:"; },
                                [](std::string_view, pictures::Pixels& out, int size) {
                                    out.resize(size, size);
                                    for (int y = 0; y < size; ++y)
                                        for (int x = 0; x < size; ++x) {
                                            uint8_t* p = out.at(x, y);
                                            p[0] = uint8_t(x * 255 / size), p[1] = uint8_t(y * 255 / size);
                                            p[2] = 160, p[3] = 255;
                                        }
                                }});
    const std::string name = "gradient:late";
    pictures::usePicture(name);
    auto& o = createObject("Card");
    auto& r = o.add<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    o.add<Image>().picture = name;
    frame();
    render::Pixels p;
    ASSERT_TRUE(render::picture(name, p, 124));
    int matching = 0, all = 0;
    for (int y = 8; y < H - 8; y += 9)
        for (int x = 8; x < W - 8; x += 9) {
            const uint8_t* want = p.at(x * p.width / W, y * p.height / H);
            Px got = at(x, y);
            if (want[3] < 250) continue;
            ++all;
            matching += std::abs(got.r - want[0]) + std::abs(got.g - want[1]) + std::abs(got.b - want[2]) < 60 ? 1 : 0;
        }
    EXPECT_GT(matching, all * 9 / 10) << "the picture is not drawn from its own pixels";
}

TEST_F(RenderScene, ReflectionCameraWithObliquePlaneAndInvertedCulling) {
    // A camera mirrored in the ground plane, drawn on request from a render hook.
    // The oblique near plane must cut away what lies below the ground, and the
    // mirrored view needs inverted culling to keep front faces.
    struct Hook : Component {
        Camera* refl = nullptr;
        bool oblique = true;
        int calls = 0;
        void beforeRender(Camera& c) override {
            ++calls;
            Mat4 m(1.0f);
            m[1][1] = -1;  // reflection in y = 0
            refl->setWorldToCameraMatrix(c.worldToCameraMatrix() * m);
            Vec4 plane = glm::transpose(glm::inverse(refl->worldToCameraMatrix())) * Vec4(0, 1, 0, -0.05f);
            if (oblique) refl->setProjectionMatrix(c.calculateObliqueMatrix(plane, 1.0f));
            else refl->setProjectionMatrix(c.projectionMatrix(1.0f));
            refl->render();
        }
    };
    auto tex = std::make_shared<RenderTexture>();
    tex->name = "Refl";
    tex->width = 128;
    tex->height = 128;
    auto& ro = createObject("ReflCam");
    auto& rc = ro.add<Camera>();
    rc.target = tex;
    rc.clear = Camera::Clear::Colour;
    rc.clearColour = {0, 0, 0, 1};
    rc.cullingMask = 1u << 9;
    rc.setEnabled(false);
    cam->cullingMask = ~(1u << 9);
    // A one-sided yellow card facing the camera, and a magenta box under the ground.
    auto& card = createObject("Card");
    card.setLayer(9);
    card.setPosition({-2, 1, 0});
    card.setEulerAngles({-90, 0, 0});
    auto& cr = card.add<MeshRenderer>();
    cr.mesh = std::make_shared<Mesh>(meshes::plane({1, 1}));
    cr.setSharedMaterial(colour(1, 1, 0));
    box("Under", {-2, -1.5f, 0}, colour(1, 0, 1)).setLayer(9);
    auto& hook = findObject("Ground")->add<Hook>();
    hook.refl = &rc;
    camObj->setPosition({-2, 2, -6});
    camObj->setEulerAngles({0, 0, 0});
    auto& view = createObject("ReflFrame");
    auto& r = view.add<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.size = {0, 0};
    view.add<Image>().picture = "Refl";

    struct Case {
        bool invert, oblique, cardSeen, underSeen;
    } cases[] = {{true, true, true, false}, {false, true, false, false}, {true, false, true, true}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "invert " << c.invert << " oblique " << c.oblique);
        rc.invertCulling = c.invert;
        hook.oblique = c.oblique;
        frame();  // renders the texture
        frame();  // shows it
        int yellow = 0, magenta = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                Px p = at(x, y);
                if (p.r > 90 && p.g > 90 && p.b < 40) ++yellow;
                if (p.r > 50 && p.b > 50 && p.g < 25) ++magenta;
            }
        EXPECT_EQ(yellow > 100, c.cardSeen) << yellow;
        EXPECT_EQ(magenta > 100, c.underSeen) << magenta;
    }
    EXPECT_EQ(rc.renders(), hook.calls);
    EXPECT_GE(hook.calls, 6);
}

TEST_F(RenderScene, ScreenshotWritesAPng) {
    const test::TempDir dir;
    const auto path = dir / "shot.png";
    std::string why;
    ASSERT_TRUE(render::Offscreen::capture(*rt, path.string(), W, H, &why)) << why;
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_GT(std::filesystem::file_size(path), 500u);
    EXPECT_FALSE(render::Offscreen::capture(*rt, "/nonexistent-dir/x.png", W, H, &why));
}
