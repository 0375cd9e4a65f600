// The world's models as shipped, the cars' models against their colliders, and the
// store's cards against the cars' driving.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "content/VehicleCards.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "tools/modelgen/Models.h"
#include "tools/vehiclecard/Measure.h"
#include "vehicle/VehicleFactory.h"

using namespace ts;

namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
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

TEST(VehicleCards, TellTheTruthAboutEachCarsDriving) {
    const auto& shipped = content::vehicleCards();
    ASSERT_EQ(int(shipped.size()), vehicle::kVehicleCount);
    std::set<std::tuple<int, int, int, int>> looks;
    for (int i = 0; i < vehicle::kVehicleCount; ++i) {
        SCOPED_TRACE(shipped[size_t(i)].name);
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
        looks.insert({a.speed, a.acceleration, a.handling, a.braking});
    }
    EXPECT_EQ(int(looks.size()), vehicle::kVehicleCount);  // no two cards alike
}

TEST(VehicleCards, EqualFiguresShowAsEqualBarsAndBetterAsLonger) {
    content::VehicleCard a{"A", 49.3f, 3.0f, 8.0f, 4.0f, 4.0f}, b = a;
    b.topSpeed = 49.45f;  // two cars made to the same top speed
    EXPECT_EQ(content::barsOf(a).speed, content::barsOf(b).speed);
    b = a;
    b.zeroTo30 = 2.0f;
    b.turningCircle = 7.0f;
    b.stopFrom30 = 3.4f;
    b.topSpeed = 60;
    EXPECT_GT(content::barsOf(b).acceleration, content::barsOf(a).acceleration);
    EXPECT_GT(content::barsOf(b).handling, content::barsOf(a).handling);
    EXPECT_GT(content::barsOf(b).braking, content::barsOf(a).braking);
    EXPECT_GT(content::barsOf(b).speed, content::barsOf(a).speed);
    content::VehicleCard silly{"A", 500, 0, 1, 0, 4};
    auto s = content::barsOf(silly);
    EXPECT_EQ(std::tie(s.speed, s.acceleration, s.handling, s.braking), std::make_tuple(100, 100, 100, 100));
}

TEST(VehicleCards, BrokenFilesNameTheFileAndThePlace) {
    const std::string good = content::vehicleCardsText(content::vehicleCards());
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
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& p : body)
            for (Vec3 v : p.mesh->positions) {
                lo = glm::min(lo, v), hi = glm::max(hi, v);
                int k = std::clamp(int((v.z / s.length + 0.5f) * 20), 0, 19);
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
        EXPECT_NEAR(wheel[0].mesh->boundsMax.y, r, 0.01f);
        EXPECT_NEAR(wheel[0].mesh->boundsMin.y, -r, 0.01f);
        for (float& h : roof) h /= s.height;  // the shape, whatever the size
        roofs.push_back(roof);
    }
    // No two outlines alike: somewhere along the car their roof lines part by a tenth of its height.
    for (size_t a = 0; a < roofs.size(); ++a)
        for (size_t b = a + 1; b < roofs.size(); ++b) {
            float apart = 0;
            for (size_t k = 0; k < 20; ++k) apart = std::max(apart, std::abs(roofs[a][k] - roofs[b][k]));
            EXPECT_GT(apart, 0.1f) << vehicle::modelName(int(a)) << " and " << vehicle::modelName(int(b));
        }
}
