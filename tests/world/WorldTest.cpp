// The world's models as an artist might break them, and what headless runs of the
// driving scene leave out and keep: no model read, the fence standing, the settings'
// dressings and the car's lamps; and no course won by the gas alone.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "content/world/Scenery.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "props/EnvironmentManager.h"
#include "props/lightscript.h"
#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"
#include "tools/modelgen/Gltf.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

// A model of one triangle with one material, as modelgen writes it.
std::string triangle() {
    modelgen::GltfModel m;
    m.materials.push_back({"Paint", {0.8f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, "", 0});
    Mesh t;
    t.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    t.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    t.uvs = {{0, 0}, {1, 0}, {0, 1}};
    t.indices = {0, 2, 1};
    m.nodes.push_back({"Body", {0, 0.5f, 0}, {{t, 0}}, {}});
    return modelgen::writeGltf(m);
}

}  // namespace

TEST(Models, NodesOfTheSameGeometryShareOneMesh) {
    // Four wheels at their corners, each in its own frame: the left pair alike, the right
    // pair mirrored; and a second material on the left front only.
    modelgen::GltfModel m;
    m.materials.push_back({"Tyre", {0.1f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.9f, "", 0});
    m.materials.push_back({"Cap", {0.8f, 0.8f, 0.8f, 1}, {0, 0, 0, 1}, 0.4f, "", 0});
    Mesh left;
    left.positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    left.normals = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};
    left.uvs = {{0, 0}, {1, 0}, {0, 1}};
    left.indices = {0, 2, 1};
    Mesh right = left;
    for (auto& n : right.normals) n.x = 1;
    right.indices = {0, 1, 2};
    m.nodes.push_back({"WheelFL", {-1, 0, 1}, {{left, 0}, {left, 1}}, {}});
    m.nodes.push_back({"WheelRL", {-1, 0, -1}, {{left, 0}}, {}});
    m.nodes.push_back({"WheelFR", {1, 0, 1}, {{right, 0}}, {}});
    m.nodes.push_back({"WheelRR", {1, 0, -1}, {{right, 0}}, {}});
    test::TempDir dir;
    models::setModelFolder(dir.path());
    std::ofstream(dir / "car.gltf") << modelgen::writeGltf(m);
    auto tyre = [](const char* node) { return models::parts("car", node).front().mesh; };
    EXPECT_EQ(tyre("WheelRL"), tyre("WheelFL"));
    EXPECT_EQ(tyre("WheelRR"), tyre("WheelFR"));
    EXPECT_NE(tyre("WheelFR"), tyre("WheelFL"));
    const auto front = models::parts("car", "WheelFL");
    ASSERT_EQ(front.size(), 2u);
    EXPECT_EQ(front[1].mesh, front[0].mesh) << "the same geometry under two materials";
    EXPECT_NE(front[1].material, front[0].material);
    // The whole model is geometry of its own.
    EXPECT_EQ(models::parts("car").front().mesh->positions.size(), 12u);
    models::setModelFolder({});
}

TEST(Models, StandInsComeWithTheirNodeAndNotInTheWholeModel) {
    // A body of two materials; a stand-in of both under 24 pixels, and of the paint alone
    // under 12 (the glass keeps its first stand-in below that).
    modelgen::GltfModel m;
    m.materials.push_back({"Paint", {0.8f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, "", 0});
    m.materials.push_back({"Glass", {0.2f, 0.2f, 0.3f, 1}, {0, 0, 0, 1}, 0.1f, "", 0});
    auto sphere = [](int sides) { return meshes::sphere(1, sides, sides / 2); };
    m.nodes.push_back({"Body", {0, 0.5f, 0}, {{sphere(16), 0}, {sphere(12), 1}}, {}});
    m.nodes[0].standIns.push_back({{"BodyFar", {}, {{sphere(8), 0}, {sphere(6), 1}}, {}}, 24});
    m.nodes[0].standIns.push_back({{"BodyFarther", {}, {{sphere(4), 0}}, {}}, 12});
    test::TempDir dir;
    models::setModelFolder(dir.path());
    std::ofstream(dir / "car.gltf") << modelgen::writeGltf(m);
    for (const char* node : {"Body", ""}) {
        SCOPED_TRACE(node);
        const auto parts = models::parts("car", node);
        ASSERT_EQ(parts.size(), 2u) << "the stand-ins are no parts of their own";
        const Mesh& paint = *parts[0].mesh;
        EXPECT_EQ(paint.positions.size(), sphere(16).positions.size());
        ASSERT_TRUE(paint.simpler);
        EXPECT_EQ(paint.simplerBelow, 24);
        EXPECT_EQ(paint.simpler->positions.size(), sphere(8).positions.size());
        ASSERT_TRUE(paint.simpler->simpler);
        EXPECT_EQ(paint.simpler->simplerBelow, 12);
        EXPECT_EQ(paint.simpler->simpler->positions.size(), sphere(4).positions.size());
        EXPECT_FALSE(paint.simpler->simpler->simpler);
        const Mesh& glass = *parts[1].mesh;
        ASSERT_TRUE(glass.simpler);
        EXPECT_EQ(glass.simpler->positions.size(), sphere(6).positions.size());
        EXPECT_FALSE(glass.simpler->simpler);
        // In the frame its node is drawn in: the whole model's stand-ins stand where the body does.
        const float lift = *node ? 0.0f : 0.5f;
        EXPECT_NEAR(paint.simpler->boundsMax.y, paint.boundsMax.y, 1e-4f);
        EXPECT_NEAR(paint.boundsMax.y, 1 + lift, 1e-4f);
    }
    models::setModelFolder({});
}

TEST(Models, BrokenFilesNameTheFileAndTheFault) {
    test::TempDir dir;
    models::setModelFolder(dir.path());
    const std::string good = triangle();
    auto edited = [&](auto&& change) {
        nlohmann::json j = nlohmann::json::parse(good);
        change(j);
        return j.dump();
    };
    struct Case {
        const char* name;
        std::string text;  // empty: no file
        const char* node;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", "", "", "cannot be read"},
        {"notjson", "{\"asset\": ", "", "is not a glTF 2.0 file"},
        {"nonode", good, "Wheel", "no node named \"Wheel\""},
        {"lines", edited([](auto& j) { j["meshes"][0]["primitives"][0]["mode"] = 1; }), "", "not triangles"},
        {"pastbuffer", edited([](auto& j) { j["accessors"][0]["count"] = 300; }), "", "past"},
        {"badindex", edited([](auto& j) { for (int a : {0, 1, 2}) j["accessors"][a]["count"] = 2; }), "",
         "an index points past the vertices"},
        {"intpositions", edited([](auto& j) { j["accessors"][0]["componentType"] = 5125; }), "", "must be 3 floats"},
        {"standinsnotalist", edited([](auto& j) { j["nodes"][0]["extras"]["standIns"] = 3; }), "",
         "node \"Body\": standIns must be a list"},
        {"standinnowhere", edited([](auto& j) { j["nodes"][0]["extras"]["standIns"] = {{{"node", 7}, {"below", 10}}}; }), "",
         "stand-in 0 names no other node"},
        {"standinitself", edited([](auto& j) { j["nodes"][0]["extras"]["standIns"] = {{{"node", 0}, {"below", 10}}}; }), "",
         "stand-in 0 names no other node"},
        {"standinnosize", edited([](auto& j) { j["nodes"][0]["extras"]["standIns"] = {{{"node", 0}}}; }), "",
         "needs a node (a number) and the size"},
        {"standinsgrow", edited([](auto& j) {
             j["nodes"].push_back({{"name", "Far"}});
             j["nodes"][0]["extras"]["standIns"] = {{{"node", 1}, {"below", 10}}, {{"node", 1}, {"below", 20}}};
         }), "", "largest first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.text.empty()) std::ofstream(dir / (std::string(c.name) + ".gltf")) << c.text;
        try {
            models::parts(c.name, c.node);
            ADD_FAILURE() << "accepted";
        } catch (const models::ModelError& e) {
            std::string want = std::string("models/") + c.name + ".gltf: ";
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // The good one: its node in its own frame, its material from the file.
    std::ofstream(dir / "good.gltf") << good;
    auto parts = models::parts("good", "Body");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NEAR(parts[0].mesh->boundsMax.y, 0, 1e-6f);
    EXPECT_NEAR(parts[0].material->colour.r, 0.8f, 1e-4f);
    EXPECT_NEAR(parts[0].material->shine, 0.6f, 1e-4f);
    EXPECT_NEAR(models::nodeTransform("good", "Body")[3].y, 0.5f, 1e-6f);
    // A renderer given a broken model draws nothing and the log says why, once.
    LogCapture::take();
    MeshRenderer r;
    models::fill(r, "lines");
    models::fill(r, "lines");
    EXPECT_FALSE(r.mesh);
    int said = 0;
    for (const auto& line : LogCapture::take())
        if (line.level == "error" && line.text.find("models/lines.gltf") != std::string::npos) ++said;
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
