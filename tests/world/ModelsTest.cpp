// The model reader against files an artist might break, the world's models as shipped, the
// cars' models against their colliders, and the store's cards against the cars' driving.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "content/VehicleCards.h"
#include "engine/core/LogCapture.h"
#include "engine/models/PartsOrNothing.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "tests/support/TempDir.h"
#include "tools/modelgen/Gltf.h"
#include "tools/modelgen/Models.h"
#include "tools/vehiclecard/Measure.h"
#include "vehicle/VehicleFactory.h"

using namespace ts;

namespace {

// Binary mode keeps line endings as they are on disk, because the shipped-model test compares the
// result byte for byte with the generator's text. A file that cannot be opened gives an empty
// string and no exception, so it shows up there as a mismatch.
std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A model of one triangle with one material, as modelgen writes it.
std::string triangle() {
    modelgen::GltfModel m;
    // The 0.4 here is what the test of the good file later sees as a shine of 0.6, that is 1 -
    // 0.4.
    m.materials.push_back({"Paint", {0.8f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, "", 0});
    Mesh t;
    t.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    t.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    t.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // The order 0, 2, 1 makes the face look up, as the normals say: edge 0-2 is +Z, edge 0-1 is
    // +X, and Z cross X is +Y.
    t.indices = {0, 2, 1};
    // The triangle lies at y = 0 and its node stands at y = 0.5. The two heights differ on
    // purpose: a mesh in its node's own frame tops out at 0, while the node's transform carries
    // the 0.5.
    m.nodes.push_back({"Body", {0, 0.5f, 0}, {{t, 0}}, {}});
    return modelgen::writeGltf(m);
}

}  // namespace

// Sharing is checked by comparing the mesh pointers, not their contents. The whole model, asked
// for without a node name, is merged by material instead: the tyre stands on four nodes with 3
// vertices each, so its one mesh has 12.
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
    // The right wheel keeps the left one's positions and differs only in its normals and winding,
    // which now face +X. A reader that shared meshes by position alone would give both sides the
    // same mesh and fail the inequality below.
    for (auto& n : right.normals) n.x = 1;
    right.indices = {0, 1, 2};
    // Only this node uses the geometry twice, once per material, so it yields two parts that have
    // to share one mesh while keeping separate materials.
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
    // The model folder is state shared by the whole test program. Without putting it back, later
    // tests that read the shipped models by name would look for them in this test's temporary
    // folder.
    models::setModelFolder({});
}

TEST(Models, StandInsComeWithTheirNodeAndNotInTheWholeModel) {
    // A body of two materials; a stand-in of both under 24 pixels, and of the paint alone
    // under 12 (the glass keeps its first stand-in below that).
    modelgen::GltfModel m;
    m.materials.push_back({"Paint", {0.8f, 0.1f, 0.1f, 1}, {0, 0, 0, 1}, 0.4f, "", 0});
    m.materials.push_back({"Glass", {0.2f, 0.2f, 0.3f, 1}, {0, 0, 0, 1}, 0.1f, "", 0});
    // Spheres with different numbers of sides have different vertex counts, so a count is enough
    // below to tell which level of detail a mesh is.
    auto sphere = [](int sides) { return meshes::sphere(1, sides, sides / 2); };
    m.nodes.push_back({"Body", {0, 0.5f, 0}, {{sphere(16), 0}, {sphere(12), 1}}, {}});
    m.nodes[0].standIns.push_back({{"BodyFar", {}, {{sphere(8), 0}, {sphere(6), 1}}, {}}, 24});
    // No glass is listed here, so the two materials end up with chains of different length: paint
    // goes from 16 sides to 8 below 24 pixels and to 4 below 12, glass goes from 12 sides to 6 and
    // stops.
    m.nodes[0].standIns.push_back({{"BodyFarther", {}, {{sphere(4), 0}}, {}}, 12});
    test::TempDir dir;
    models::setModelFolder(dir.path());
    std::ofstream(dir / "car.gltf") << modelgen::writeGltf(m);
    // The empty name asks for the whole model, so the same expectations run once in the node's own
    // frame and once in the model's.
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
    // Parses the good text afresh for each change, so a case carries its own fault and none from
    // the cases before it.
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
    // A reason is a piece of the expected message, not all of it. In glTF, mode 1 means lines and
    // component type 5125 means unsigned integers. In "badindex" the vertex accessors shrink to 2
    // entries while the triangle still names vertex 2, so the accessors fit the buffer and the
    // index is what fails.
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
            // The message must begin with this text, which names the model by its "models/" path
            // and not by the temporary folder. A search with rfind from position 0 matches at the
            // very start or not at all.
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
    // Column 3 of a glm matrix is the translation, so this reads back the node's height of 0.5
    // that the mesh bounds leave out.
    EXPECT_NEAR(models::nodeTransform("good", "Body")[3].y, 0.5f, 1e-6f);
    // What a renderer is given for a broken model: nothing, and the log says why, once.
    LogCapture::take();
    // Uses the "lines" file written by the loop above, so it has to run while the model folder
    // still points there. The log was emptied just before, and two requests must add one error
    // line between them.
    EXPECT_TRUE(models::partsOrNothing("lines", "").empty());
    EXPECT_TRUE(models::partsOrNothing("lines", "").empty());
    int said = 0;
    for (const auto& line : LogCapture::take())
        if (line.level == "error" && line.text.find("models/lines.gltf") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
    models::setModelFolder({});
}

TEST(ShippedModels, AreWhatTheGeneratorWritesAndLoad) {
    for (const auto& m : modelgen::allModels()) {
        SCOPED_TRACE(m.name);
        // Any change to the generator's output, even in formatting, fails here until the shipped
        // files are written again.
        EXPECT_EQ(read(std::filesystem::path(TS_MODEL_DIR) / (m.name + ".gltf")), modelgen::writeGltf(m.model))
            << "run build/dev/tools/modelgen";
        std::vector<models::Part> parts = models::parts(m.name);
        ASSERT_FALSE(parts.empty());
        for (const auto& p : parts) {
            // Stops the test before the lines below follow a null mesh or material.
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

TEST(VehicleCards, TellTheTruthAboutEachCarsDriving) {
    const auto& shipped = content::vehicleCards();
    // The loop indexes the shipped cards by vehicle number, so a wrong count has to end the test
    // here.
    ASSERT_EQ(int(shipped.size()), vehicle::kVehicleCount);
    std::set<std::tuple<int, int, int, int>> looks;
    for (int i = 0; i < vehicle::kVehicleCount; ++i) {
        SCOPED_TRACE(shipped[size_t(i)].name);
        // Measures the car anew, so a change to its driving shows up as a card that no longer
        // matches. The length is compared with the profile instead.
        const content::VehicleCard fresh = vehiclecard::measure(i);
        const content::VehicleCard& card = shipped[size_t(i)];
        EXPECT_NEAR(card.topSpeed, fresh.topSpeed, 0.5f) << "run build/dev/tools/vehiclecard";
        EXPECT_NEAR(card.zeroTo30, fresh.zeroTo30, 0.05f);
        EXPECT_NEAR(card.turningCircle, fresh.turningCircle, 0.1f);
        EXPECT_NEAR(card.stopFrom30, fresh.stopFrom30, 0.05f);
        EXPECT_NEAR(card.length, vehicle::vehicleProfile(i).length, 0.01f);
        // The top speed is the car's own limit, and the card's bars are the figures'.
        EXPECT_NEAR(fresh.topSpeed, vehicle::vehicleProfile(i).defaultMaxSpeed, 1.5f);
        // The file's figures are rounded: a bar may sit one step off a fresh one.
        const auto a = content::barsOf(card), b = content::barsOf(fresh);
        EXPECT_NEAR(a.speed, b.speed, 5);
        EXPECT_NEAR(a.acceleration, b.acceleration, 5);
        EXPECT_NEAR(a.handling, b.handling, 5);
        EXPECT_NEAR(a.braking, b.braking, 5);
        // The set drops duplicates, so its size reaches the vehicle count only if each car has its
        // own combination of four bars.
        looks.insert({a.speed, a.acceleration, a.handling, a.braking});
    }
    EXPECT_EQ(int(looks.size()), vehicle::kVehicleCount);  // no two cards alike
}

TEST(VehicleCards, EqualFiguresShowAsEqualBarsAndBetterAsLonger) {
    content::VehicleCard a{"A", 49.3f, 3.0f, 8.0f, 4.0f, 4.0f}, b = a;
    // The figures differ by 0.15, as two measurements of the same limit might, and must still give
    // the same bar.
    b.topSpeed = 49.45f;  // two cars made to the same top speed
    EXPECT_EQ(content::barsOf(a).speed, content::barsOf(b).speed);
    b = a;
    // For these three figures less is better, so lowering them has to lengthen the bars; top speed
    // works the other way round.
    b.zeroTo30 = 2.0f;
    b.turningCircle = 7.0f;
    b.stopFrom30 = 3.4f;
    b.topSpeed = 60;
    EXPECT_GT(content::barsOf(b).acceleration, content::barsOf(a).acceleration);
    EXPECT_GT(content::barsOf(b).handling, content::barsOf(a).handling);
    EXPECT_GT(content::barsOf(b).braking, content::barsOf(a).braking);
    EXPECT_GT(content::barsOf(b).speed, content::barsOf(a).speed);
    // Figures far beyond any real car must fill the bars to 100 and no further, even with times of
    // zero.
    content::VehicleCard silly{"A", 500, 0, 1, 0, 4};
    auto s = content::barsOf(silly);
    EXPECT_EQ(std::tie(s.speed, s.acceleration, s.handling, s.braking), std::make_tuple(100, 100, 100, 100));
}

TEST(VehicleCards, BrokenFilesNameTheFileAndThePlace) {
    const std::string good = content::vehicleCardsText(content::vehicleCards());
    // Replaces the first occurrence, which for a figure is the one in vehicle 0. The text searched
    // for must occur in the shipped cards as they are printed, such as a length of 3.80 or a top
    // speed of 49.3: if it does not, replace throws while the table is being built. Adjust these
    // strings whenever those figures change.
    auto swap = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        const char* place;
        const char* reason;
    } cases[] = {
        {"syntax", swap("{\"vehicles\"", "{\"vehicles\",,"), "line 1", "syntax error"},
        {"wrong car", swap("\"Sedan\"", "\"Sedna\""), "/vehicles/1/name", "is for \"Sedan\""},
        {"missing figure", swap("\"zeroTo30\": ", "\"zeroTo31\": "), "/vehicles/0/zeroTo31", "unknown entry"},
        {"not a number", swap("\"length\": 3.80", "\"length\": \"short\""), "/vehicles/0/length", "must be a number"},
        {"out of range", swap("\"topSpeed\": 49.3", "\"topSpeed\": -4"), "/vehicles/0/topSpeed", "must be from 1"},
        {"one short", "{\"vehicles\": []}", "/vehicles", "one card per vehicle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            content::parseVehicleCards(c.text, "cards.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The place is a line for a syntax error and a path into the JSON for a wrong entry,
            // counting vehicles from 0: "/vehicles/1/name" is the second card.
            std::string want = std::string("cards.json: ") + c.place;
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(VehicleModels, EightSilhouettesInsideTheirColliders) {
    std::vector<std::vector<float>> roofs;  // roof height along the car, 20 slices
    for (int i = 0; i < vehicle::kVehicleCount; ++i) {
        const std::string model = vehicle::modelName(i);
        SCOPED_TRACE(model);
        const auto& s = vehicle::vehicleProfile(i);
        for (const char* node : {"Body", "WheelFL", "WheelFR", "WheelRL", "WheelRR", "HeadLights", "BrakeLightL",
                                 "BrakeLightR", "ReverseLightL", "ReverseLightR", "Bonnet", "Cabin", "Windows", "Arches",
                                 "Bumpers"})
            EXPECT_TRUE(models::hasNode(model, node)) << node;
        auto body = models::parts(model, "Body");
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body[0].material->name, "Paint");  // the first part is the one a crash flashes
        std::vector<float> roof(20, 0.0f);
        // The corners start inside out, so the first vertex sets both of them.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& p : body)
            for (Vec3 v : p.mesh->positions) {
                lo = glm::min(lo, v), hi = glm::max(hi, v);
                // Maps the length of the car to slices 0 to 19 from back to front. With a length
                // of 4, z = 1 gives (0.25 + 0.5) * 20 = 15. The very front gives 20, and bumpers
                // may stand out a little further, so the result is clamped.
                int k = std::clamp(int((v.z / s.length + 0.5f) * 20), 0, 19);
                // Only vertices count, not the surfaces between them: a slice that holds no vertex
                // stays at 0.
                roof[size_t(k)] = std::max(roof[size_t(k)], v.y);
            }
        // Within the collider (mirrors may stand out a hand's width).
        EXPECT_LT(hi.x, s.width * 0.5f + 0.08f);
        EXPECT_GT(lo.x, -s.width * 0.5f - 0.08f);
        EXPECT_LT(hi.y, s.height + 0.01f);
        EXPECT_GT(lo.y, vehicle::kClearance - 0.01f);
        EXPECT_LT(hi.z, s.length * 0.5f + 0.03f);
        EXPECT_GT(lo.z, -s.length * 0.5f - 0.03f);
        // Wheels come about their hubs: a tyre as tall as the wheel, centred.
        auto wheel = models::parts(model, "WheelFL");
        ASSERT_EQ(wheel.size(), 2u);  // tyre and rim
        const float r = vehicle::tuningFor(s).wheelRadius;
        // The mesh is in the wheel's own frame, so equal reach up and down means that the hub is
        // at its origin, the point the wheel turns about.
        EXPECT_NEAR(wheel[0].mesh->boundsMax.y, r, 0.01f);
        EXPECT_NEAR(wheel[0].mesh->boundsMin.y, -r, 0.01f);
        for (float& h : roof) h /= s.height;  // the shape, whatever the size
        roofs.push_back(roof);
    }
    // No two outlines alike: somewhere along the car their roof lines part by a tenth of its height.
    for (size_t a = 0; a < roofs.size(); ++a)
        for (size_t b = a + 1; b < roofs.size(); ++b) {
            // The largest gap in any one slice decides. Roofs at 0.85 and 0.70 of their cars'
            // heights in a single slice are 0.15 apart, which is enough even if the other slices
            // agree.
            float apart = 0;
            for (size_t k = 0; k < 20; ++k) apart = std::max(apart, std::abs(roofs[a][k] - roofs[b][k]));
            EXPECT_GT(apart, 0.1f) << vehicle::modelName(int(a)) << " and " << vehicle::modelName(int(b));
        }
}
