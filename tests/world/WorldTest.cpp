// The world's models as shipped and as an artist might break them, and what headless
// runs of the driving scene leave out and keep: no model read, the fence standing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "content/Scenes.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"
#include "tools/modelgen/Models.h"
#include "tween/TweenSystem.h"

using namespace ts;

namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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

TEST(ShippedModels, AreWhatTheGeneratorWritesAndLoad) {
    for (const auto& m : modelgen::allModels()) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(read(std::filesystem::path(TS_MODEL_DIR) / (m.name + ".gltf")), modelgen::writeGltf(m.model))
            << "run build/dev/tools/modelgen";
        std::vector<models::Part> parts = models::parts(m.name);
        ASSERT_FALSE(parts.empty());
        for (const auto& p : parts) {
            ASSERT_TRUE(p.mesh && p.material);
            EXPECT_GT(meshes::triangleCount(*p.mesh), 0u);
            EXPECT_EQ(p.mesh->normals.size(), p.mesh->positions.size());
            for (Vec3 n : p.mesh->normals) ASSERT_NEAR(glm::length(n), 1.0f, 1e-3f);
        }
    }
    // The nodes the world asks for by name.
    for (const char* node : {"Red", "Blue", "Green", "Orange"}) EXPECT_TRUE(models::hasNode("containers", node)) << node;
    EXPECT_TRUE(models::hasNode("lamppost", "Lens"));
    // A node comes in its own frame: the fence panel stands on y = 0, 1.9 m tall.
    std::vector<models::Part> fence = models::parts("fence");
    EXPECT_NEAR(fence[0].mesh->boundsMin.y, 0, 0.01f);
    EXPECT_NEAR(fence[0].mesh->boundsMax.y, 1.9f, 0.01f);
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
