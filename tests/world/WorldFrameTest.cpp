// Each setting of the world drawn offscreen from the chase camera: models read only
// when drawn, scenery standing above the horizon, lamplight at night. TS_TEST_PICTURES=dir
// keeps the frames as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/Scenes.h"
#include "content/pictures/Pictures.h"
#include "engine/core/Runtime.h"
#include "engine/media/Offscreen.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Models.h"
#include "platform/Rendering.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

constexpr int W = 480, H = 270;

struct Rgb {
    int r, g, b;
    int lum() const { return (r * 3 + g * 6 + b) / 10; }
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
        auto rt = std::make_unique<Runtime>();
        rt->setPrefs(std::make_unique<PreferenceStore>());
        auto physics = PhysicsWorld::install(*rt);
        TweenSystem::install(*rt);
        content::registerScenes();
        content::registerPictures();
        models::setModelFolder({});
        LevelSelection::Level_No = c.level;
        rt->loadSceneNow(content::kDrivingScene);
        for (int i = 0; i < 150; ++i) rt->frame(1.0 / 60);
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
        rt.reset();
    }
}
