#include "content/MenuBackdrop.h"
#include "content/SceneParts.h"

#include <memory>
#include <string>
#include <vector>

#include "content/VehicleLamps.h"
#include "looks/TurntableMount.h"
#include "looks/WheelSpin.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "props/movetexture.h"
#include "vehicle/VehicleFactory.h"

namespace ts::content {

namespace {

constexpr Vec3 kWhere{400, 0, 0};  // well away from the turntable at the origin
constexpr float kLength = 240, kRoadWidth = 10, kRoadTile = 10, kGrassTile = 6;
constexpr Vec3 kCarAt{kRoadWidth * 0.25f, 0, 0};  // in the right-hand lane
constexpr float kClearRound = 15, kFocusBelow = 1.3f;
constexpr int kTreeRows = 26;  // 6 m apart: 78 m of trees each way along the road

Mat4 at(Vec3 p, float yawDegrees = 0, float scale = 1) {
    return glm::scale(glm::rotate(glm::translate(Mat4(1.0f), p), glm::radians(yawDegrees), Vec3(0, 1, 0)),
                      Vec3(scale));
}

void onLayer(SceneObject& o) {
    o.setLayer(kMenuBackdropLayer);
    for (SceneObject* c : o.children()) onLayer(*c);
}

// A row of one model's copies, read and placed when first drawn.
void planted(SceneObject& parent, const std::string& model, std::vector<Mat4> places) {
    auto& r = createObject(model + "s", &parent).add<MeshRenderer>();
    r.prepare = [model, places = std::move(places)](MeshRenderer& mr) {
        models::fill(mr, model);
        mr.instances = places;
    };
}

}  // namespace

void displayOnly(SceneObject& o) {
    for (auto& c : o.components())
        if (dynamic_cast<Rigidbody*>(c.get()) || dynamic_cast<Collider*>(c.get()) ||
            dynamic_cast<VehicleController*>(c.get()))
            c->setEnabled(false);
    for (auto* ch : o.children()) displayOnly(*ch);
}

SceneObject& buildMenuBackdrop(int vehicle) {
    auto& root = createObject("MenuBackdrop");
    root.setPosition(kWhere);

    auto& grass = createObject("Grass", &root).add<MeshRenderer>();
    grass.mesh = plane(Vec2(kLength), Vec2(kLength / kGrassTile));
    grass.setSharedMaterial(material("MenuGrass", {0.85f, 0.95f, 0.85f, 1}, "grass"));
    grass.castShadows = false;

    // The road along +Z, its lane markings flowing back under the car.
    auto& road = createObject("Road", &root);
    road.setLocalPosition({0, 0.02f, 0});
    auto& tarmac = road.add<MeshRenderer>();
    tarmac.mesh = plane({kRoadWidth, kLength}, {1, kLength / kRoadTile});
    tarmac.setSharedMaterial(material("MenuRoad", {1, 1, 1, 1}, "lanes"));
    tarmac.castShadows = false;
    road.add<movetexture>().scrollSpeed = kMenuRoadFlow;
    for (float side : {-1.0f, 1.0f}) {
        auto& kerb = createObject(side < 0 ? "KerbL" : "KerbR", &road);
        kerb.setLocalPosition({side * (kRoadWidth * 0.5f + 0.15f), 0.06f, 0});
        auto& k = kerb.add<MeshRenderer>();
        Mesh box = meshes::box({0.3f, 0.16f, kLength});
        box.computeBounds();
        k.mesh = std::make_shared<const Mesh>(std::move(box));
        k.setSharedMaterial(material("MenuKerb", {0.75f, 0.75f, 0.72f, 1}, "concrete"));
    }

    // Lamps over the road's edges, trees in rows behind them, woods further out.
    std::vector<Mat4> lamps, trees, conifers;
    for (float z = -kLength * 0.5f + 10; z < kLength * 0.5f; z += 24) {
        lamps.push_back(at({kRoadWidth * 0.5f + 1, 0, z}, 270));
        lamps.push_back(at({-kRoadWidth * 0.5f - 1, 0, z + 12}, 90));
    }
    for (int i = 0; i < kTreeRows; ++i) {
        const float z = -kTreeRows * 3.0f + 6 * float(i), wobble = float((i * 7) % 5) - 2;
        trees.push_back(at({kRoadWidth * 0.5f + 5 + wobble, 0, z}, float(i * 37), 0.9f + 0.05f * float(i % 4)));
        trees.push_back(at({-kRoadWidth * 0.5f - 5 - wobble, 0, z + 3}, float(i * 53), 0.9f + 0.05f * float(i % 3)));
        conifers.push_back(at({kRoadWidth * 0.5f + 13 + wobble * 2, 0, z + 2}, 0, 1.1f + 0.1f * float(i % 3)));
        conifers.push_back(at({-kRoadWidth * 0.5f - 13 - wobble * 2, 0, z - 2}, 0, 1.1f + 0.1f * float(i % 4)));
    }
    // The orbit passes within this of the car: nothing stands in its way.
    auto clear = [](std::vector<Mat4>& places) {
        std::erase_if(places, [](const Mat4& m) { return glm::length(Vec2(m[3].x - kCarAt.x, m[3].z - kCarAt.z)) < kClearRound; });
    };
    clear(lamps);
    clear(trees);
    clear(conifers);
    planted(root, "lamppost", std::move(lamps));
    planted(root, "tree", std::move(trees));
    planted(root, "conifer", std::move(conifers));

    // The player's car in the right-hand lane, heading along the road.
    auto& mount = createObject("CarMount", &root);
    mount.setLocalPosition(kCarAt);
    SceneObject& car = vehicle::buildVehicle(mount, vehicle);
    car.setTag("Untagged");
    brakeLampsByLightscript(car);
    displayOnly(car);
    // Its wheels roll at the road's pace.
    auto& roll = car.add<WheelSpin>();
    for (const char* w : {"WheelFL", "WheelFR", "WheelRL", "WheelRR"}) roll.wheels.push_back(car.findChild(w));
    roll.radius = vehicle::tuningFor(vehicle::vehicleProfile(vehicle)).wheelRadius;
    roll.speed = kMenuRoadFlow * kRoadTile;
    auto& seat = mount.add<TurntableMount>();
    seat.car = &car;
    seat.discTop = 0.02f;
    auto shadow = material("contact_shadow", {0, 0, 0, 0.7f});
    shadow->mainTexture = "contact_shadow";
    seat.shadow = shadow;

    // What the orbit circles: a point under the car, so the car rides above the menu's
    // buttons, in the clear band under its title.
    auto& focus = createObject("OrbitFocus", &mount);
    focus.setLocalPosition({0, -kFocusBelow, 0});
    onLayer(root);
    return focus;
}

}  // namespace ts::content
