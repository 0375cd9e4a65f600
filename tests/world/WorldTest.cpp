// Headless runs of the driving scene: what they leave out and keep (no model read, the
// fence standing, the settings' dressings and the car's lamps), a renderer given a broken
// model, and no course won by the gas alone.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "content/world/Scenery.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "props/EnvironmentManager.h"
#include "props/lightscript.h"
#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"
#include "tween/TweenSystem.h"

using namespace ts;

// A renderer given a broken model draws nothing in place of what it drew, and the log
// says why, once.
TEST(Models, ARendererGivenABrokenModelDrawsNothing) {
    test::TempDir dir;
    models::setModelFolder(dir.path());
    std::ofstream(dir / "broken.gltf") << "{\"asset\": ";
    LogCapture::take();
    MeshRenderer r;
    r.mesh = std::make_shared<Mesh>();
    r.moreParts.push_back({r.mesh, nullptr});
    models::fill(r, "broken");
    models::fill(r, "broken");
    EXPECT_FALSE(r.mesh);
    EXPECT_TRUE(r.moreParts.empty());
    int said = 0;
    for (const auto& line : LogCapture::take())
        if (line.level == "error" && line.text.find("models/broken.gltf") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
    models::setModelFolder({});
}

TEST(HeadlessWorld, ReadsNoModelAndKeepsTheFence) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    PhysicsWorld physics(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    for (int level : {5, 30, 50, 80}) {
        SCOPED_TRACE(level);
        models::setModelFolder({});
        LevelSelection::Level_No = level;
        rt.loadSceneNow(content::kDrivingScene);
        for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60);
        EXPECT_EQ(models::modelsRead(), 0);
        SceneObject* scenery = findObject("Scenery");
        ASSERT_NE(scenery, nullptr);
        for (auto* r : scenery->getAll<MeshRenderer>()) EXPECT_FALSE(r->mesh);
        // The fence round the lot collides like any obstacle.
        int walls = 0;
        for (SceneObject* o : findAllWithTag("fail"))
            if (o->name().rfind("Boundary (", 0) == 0) {
                ++walls;
                auto* box = o->get<BoxCollider>();
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(box->trigger());
                EXPECT_GT(box->size().x, 20);
            }
        EXPECT_EQ(walls, 4);
    }
}

// Snow and forest are worn only by the courses of those levels, on materials of their
// own: the forest setting's flags and road colour, the snow's, and a plain level after a
// snow one still on the shared tarmac. Headless, none of it reads a model.
TEST(HeadlessWorld, DressedLevelsWearTheirSettingOnMaterialsOfTheirOwn) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    PhysicsWorld physics(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    struct Case {
        int level;
        std::optional<EName> dressing;
        Color road;
        const char *roadTexture, *vergeTexture;
    } cases[] = {{15, EName::Forest, {0.4f, 0.4f, 0.4f, 1}, "forest_road", "forest_floor"},
                 {56, EName::Snow, {0.55f, 0.55f, 0.55f, 1}, "snow_road", "snow_verge"},
                 {55, std::nullopt, {1, 1, 1, 1}, "tarmac", "quay"},
                 {5, std::nullopt, {1, 1, 1, 1}, "tarmac", "grass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        models::setModelFolder({});
        LevelSelection::Level_No = c.level;
        rt.loadSceneNow(content::kDrivingScene);
        for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60);
        EXPECT_EQ(models::modelsRead(), 0);
        const MaterialRef road = test::objectAt("Course" + std::to_string(c.level) + "/Ground").get<MeshRenderer>()->sharedMaterial();
        const MaterialRef verges = test::objectAt("Yard").get<MeshRenderer>()->sharedMaterial();
        EXPECT_EQ(road->mainTexture, c.roadTexture);
        EXPECT_EQ(road->colour, c.road);
        EXPECT_EQ(verges->mainTexture, c.vergeTexture);
        SceneObject* holder = findObject("EnvironmentManager");
        ASSERT_EQ(holder != nullptr, c.dressing.has_value());
        if (!holder) continue;
        auto* env = holder->get<EnvironmentManager>();
        ASSERT_NE(env, nullptr);
        EXPECT_EQ(env->EnvirementName, *c.dressing);
        EXPECT_EQ(env->Road, road) << "the course's ground is drawn with the manager's road";
        EXPECT_EQ(env->RoadSides, verges);
        EXPECT_EQ(RenderSettings::skybox, env->SnowSkyBox) << "start-up sets the snow sky in both settings";
        const bool snow = *c.dressing == EName::Snow;
        EXPECT_EQ(env->SnowFall->activeInHierarchy(), snow);
        EXPECT_EQ(env->SnowEnvirementEelemets->activeInHierarchy(), snow);
        EXPECT_EQ(env->ForestEnvirementElements->activeInHierarchy(), !snow);
        ASSERT_NE(env->SnowFall->get<ParticleField>(), nullptr);
        for (SceneObject* group : {env->SnowEnvirementEelemets, env->ForestEnvirementElements}) {
            EXPECT_FALSE(group->getAll<MeshRenderer>().empty());
            for (auto* r : group->getAll<MeshRenderer>()) EXPECT_FALSE(r->mesh) << "drawn only";
        }
        // Another course built in the same scene keeps the shared tarmac.
        auto& other = createObject("OtherCourse");
        content::buildCourse(other, content::courseData(c.level - 1));
        const MaterialRef tarmac = test::objectAt("OtherCourse/Ground").get<MeshRenderer>()->sharedMaterial();
        EXPECT_NE(tarmac, road);
        EXPECT_EQ(tarmac->mainTexture, "tarmac");
        EXPECT_EQ(tarmac->colour, (Color{1, 1, 1, 1}));
    }
}

// A dressing takes the place of the setting's scenery that would contradict it: the car
// park's office blocks and hedges are gone from a forest level, green trees and hedges from
// a snowy night, while an undressed level of the same setting keeps them all.
TEST(Scenery, DressingsReplaceWhatContradictsThem) {
    struct Case {
        int level;
        content::WorldSetting setting;
        std::optional<EName> dressing;
        std::set<std::string> absent, present;
    } cases[] = {
        {5, content::WorldSetting::CarPark, std::nullopt, {}, {"office", "hedge", "tree", "conifer", "lamppost"}},
        {15, content::WorldSetting::CarPark, EName::Forest, {"office", "hedge"}, {"pine", "tree", "conifer", "lamppost"}},
        {83, content::WorldSetting::Night, EName::Forest, {"office", "hedge"}, {"pine", "lamppost", "pool"}},
        {95, content::WorldSetting::Night, EName::Snow, {"tree", "conifer", "hedge"}, {"snowpine", "office", "lamppost", "pool"}},
        {60, content::WorldSetting::Harbour, EName::Snow, {"tree", "conifer"}, {"snowpine", "crane", "warehouse"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const auto counts = content::sceneryCounts(c.level, c.setting, c.dressing);
        for (const std::string& key : c.absent) EXPECT_EQ(counts.count(key), 0u) << key;
        for (const std::string& key : c.present) EXPECT_GT(counts.count(key) ? counts.at(key) : 0, 0) << key;
    }
}

TEST(HeadlessWorld, TheCarSwitchesItsLampsAsItDrives) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    PhysicsWorld physics(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    struct Case { int level; bool night; } cases[] = {{12, false}, {85, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        LevelSelection::Level_No = c.level;
        rt.loadSceneNow(content::kDrivingScene);
        for (int i = 0; i < 150; ++i) rt.frame(1.0 / 60);
        VehicleController* vc = VehicleController::live();
        ASSERT_NE(vc, nullptr);
        auto lit = [](const std::vector<MeshRenderer*>& lamps) {
            bool all = !lamps.empty();
            for (auto* r : lamps) all = all && r->enabled();
            return all;
        };
        auto dark = [](const std::vector<MeshRenderer*>& lamps) {
            for (auto* r : lamps)
                if (r->enabled()) return false;
            return true;
        };
        EXPECT_EQ(lit(vc->headLamps), c.night);
        EXPECT_EQ(dark(vc->headLamps), !c.night);
        // The brake lenses are their lights' lightscripts' to switch, not the car's.
        std::vector<MeshRenderer*> brakeLamps;
        for (const char* name : {"BrakeLightL", "BrakeLightR"})
            if (auto* s = vc->object().findChild(name)->get<lightscript>()) brakeLamps.push_back(s->brakelight);
        ASSERT_EQ(brakeLamps.size(), 2u);
        EXPECT_TRUE(vc->brakeLamps.empty());
        EXPECT_TRUE(dark(brakeLamps));
        auto frames = [&](int n) {  // physics steps every 0.02 s: a frame may have none
            for (int i = 0; i < n; ++i) rt.frame(1.0 / 60);
        };
        OnScreenControls::setPedals(0, 1);
        frames(3);
        EXPECT_TRUE(lit(brakeLamps));
        // A light turned down to nothing shows no lamp, braking or not.
        vc->lightIntensity = 0;
        frames(1);
        EXPECT_TRUE(dark(brakeLamps));
        vc->lightIntensity = 0.01f;
        frames(1);
        EXPECT_TRUE(lit(brakeLamps));
        vc->lightIntensity = 1;
        OnScreenControls::setPedals(0, 0);
        frames(3);
        EXPECT_TRUE(dark(brakeLamps));
        EXPECT_TRUE(dark(vc->reverseLamps));
        findObject("gearbar")->get<ScrollBar>()->setValue(1);
        frames(3);
        EXPECT_TRUE(lit(vc->reverseLamps));
        EXPECT_EQ(models::modelsRead(), 0);
    }
}

TEST(CoursesAskForDriving, StraightAheadAtFullThrottleWinsNoLevelFromThree) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    PhysicsWorld physics(rt);
    TweenSystem::install(rt);
    content::registerScenes();
    constexpr double kDt = 1.0 / 20;  // the physics keeps its own 0.02 s steps
    for (int level = 3; level <= content::kLevelCount; ++level) {
        SCOPED_TRACE(level);
        LevelSelection::Level_No = level;
        rt.loadSceneNow(content::kDrivingScene);
        for (int i = 0; i < int(2.5 / kDt); ++i) rt.frame(kDt);  // the cover lifts
        OnScreenControls::setPedals(1, 0);
        OnScreenControls::setSteer(0);
        bool finished = false;
        for (int i = 0; i < int(45 / kDt) && !finished; ++i) {
            rt.frame(kDt);
            SceneObject* finish = findObject("cameraFinishPoint");
            finished = finish && finish->activeInHierarchy();
        }
        OnScreenControls::setPedals(0, 0);
        EXPECT_FALSE(finished) << "level " << level << " is won by holding the gas";
    }
}
