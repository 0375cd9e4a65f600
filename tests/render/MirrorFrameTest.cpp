// A planar mirror drawn offscreen: a red car stands on a mirror floor and a green box
// lies under the floor. The car's reflection shows below it on the screen and follows
// it when it moves; nothing under the floor leaks into the reflection.
// TS_TEST_PICTURES=dir keeps the frames as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "platform/Meshes.h"
#include "platform/Rendering.h"
#include "props/MirrorReflection.h"

using namespace ts;

namespace {

constexpr int W = 320, H = 240;

MaterialRef colour(float r, float g, float b) {
    auto m = std::make_shared<Material>();
    m->colour = {r, g, b, 1};
    return m;
}

// Where the car shows on the screen: how many red pixels, their mean column, the
// lowest row (from the top) that has one.
struct Red {
    int count = 0;
    double meanX = 0;
    int lowest = -1;
};

class MirrorFrame : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!render::Offscreen::renderer(W, H, &why)) GTEST_SKIP() << "no GL context can be made: " << why;
        rt = std::make_unique<Runtime>();
        auto& floorObj = createObject("Floor");
        floorObj.setLayer(4);
        floor = &floorObj.add<MeshRenderer>();
        floor->mesh = std::make_shared<Mesh>(meshes::plane({30, 30}));
        floor->castShadows = false;
        glass = colour(0.55f, 0.55f, 0.55f);
        glass->textures["_ReflectionTex"] = "";
        glass->reflectivity = 1;
        floor->setSharedMaterial(glass);
        mirror = &floorObj.add<MirrorReflection>();

        car = &createObject("Car");
        auto& body = car->add<MeshRenderer>();
        body.mesh = std::make_shared<Mesh>(meshes::carBody());
        body.setSharedMaterial(colour(0.95f, 0.05f, 0.05f));
        auto& under = createObject("UnderTheFloor");
        under.setPosition({0, -1.2f, 1.5f});
        auto& ur = under.add<MeshRenderer>();
        ur.mesh = std::make_shared<Mesh>(meshes::box({6, 1.5f, 6}));
        ur.setSharedMaterial(colour(0, 1, 0));

        auto& sun = createObject("Sun");
        sun.setEulerAngles({50, 30, 0});
        auto& l = sun.add<Light>();
        l.kind = Light::Kind::Directional;
        l.colour = {1, 1, 1, 1};
        auto& camObj = createObject("Camera");
        camObj.setPosition({0, 2.4f, -7});
        camObj.setEulerAngles({16, 0, 0});
        auto& cam = camObj.add<Camera>();
        cam.clear = Camera::Clear::Colour;
        cam.clearColour = {0.1f, 0.3f, 0.9f, 1};
    }
    void TearDown() override { rt.reset(); }

    std::vector<uint8_t> frame(const std::string& name) {
        std::vector<uint8_t> px;
        std::string why;
        EXPECT_TRUE(render::Offscreen::renderPixels(*rt, W, H, px, &why)) << why;
        if (const char* dir = std::getenv("TS_TEST_PICTURES")) {
            const char* es = std::getenv("TS_GL");
            render::writePng(std::string(dir) + "/mirror-" + name + (es ? "-es" : "") + ".png", W, H, px);
        }
        return px;
    }
    // Red pixels from row `from` down.
    static Red red(const std::vector<uint8_t>& px, int from = 0) {
        Red r;
        for (int y = from; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
                if (p[0] > 90 && p[0] > 2 * p[1] + 30 && p[0] > 2 * p[2] + 30) {
                    ++r.count;
                    r.meanX += x;
                    r.lowest = y;
                }
            }
        if (r.count) r.meanX /= r.count;
        return r;
    }
    // Green: no mix of the red car, the grey floor and the blue clear colour makes it.
    static int green(const std::vector<uint8_t>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4) n += px[i + 1] > 90 && px[i + 1] > 2 * px[i] + 30 && px[i + 1] > px[i + 2] + 30;
        return n;
    }

    std::unique_ptr<Runtime> rt;
    MeshRenderer* floor = nullptr;
    MaterialRef glass;
    MirrorReflection* mirror = nullptr;
    SceneObject* car = nullptr;
};

TEST_F(MirrorFrame, ShowsTheCarReflectedAndFollowsIt) {
    // Without the mirror the floor is plain grey: the car alone is red.
    mirror->setEnabled(false);
    floor->setSharedMaterial(colour(0.55f, 0.55f, 0.55f));
    const Red alone = red(frame("plain"));
    ASSERT_GT(alone.count, 500);
    ASSERT_LT(alone.lowest, H - 20);

    floor->setSharedMaterial(glass);
    mirror->setEnabled(true);
    const std::vector<uint8_t> px = frame("mirror");
    // Below the car's lowest row, only the reflection can be red.
    const Red mirrored = red(px, alone.lowest + 2);
    EXPECT_GT(mirrored.count, alone.count / 4) << "no reflected car under the car";
    EXPECT_NEAR(mirrored.meanX, alone.meanX, W / 20.0);
    EXPECT_EQ(green(px), 0) << "what lies below the mirror shows in it";
    EXPECT_EQ(glass->textures.at("_ReflectionTex"), mirror->reflectionTexture()->name);
    EXPECT_EQ(mirror->reflectionCameras().size(), 1u);

    // The car moves 1.5 m to the right (the camera looks along +Z: +X is right on the
    // screen); its reflection moves with it.
    car->setPosition({1.5f, 0, 0});
    const std::vector<uint8_t> moved = frame("moved");
    const Red after = red(moved, alone.lowest + 2);
    EXPECT_GT(after.count, alone.count / 4);
    EXPECT_GT(after.meanX, mirrored.meanX + W / 20.0) << "the reflection stays where the car was";
    EXPECT_EQ(green(moved), 0);
}

}  // namespace
