#include "vehicle/VehicleFactory.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/Meshes.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"

namespace ts::vehicle {
namespace {

// Store order. Bigger cars are heavier, stronger and turn less sharply.
const std::array<VehicleProfile, kVehicleCount> kProfiles{{
    {"CityHatch", 3.8f, 1.70f, 1.45f, 1050, 3000, 40, 50},
    {"Sedan", 4.5f, 1.80f, 1.45f, 1350, 3900, 38, 50},
    {"Coupe", 4.3f, 1.85f, 1.30f, 1300, 4600, 37, 50},
    {"Estate", 4.7f, 1.85f, 1.50f, 1450, 4100, 36, 50},
    {"Suv", 4.6f, 1.95f, 1.75f, 1850, 5200, 35, 50},
    {"Pickup", 5.2f, 2.00f, 1.80f, 2050, 5700, 33, 50},
    {"Van", 5.0f, 2.00f, 2.00f, 2150, 5500, 34, 50},
    {"Limousine", 5.6f, 1.90f, 1.45f, 2250, 6000, 32, 50},
}};

constexpr float kClearance = 0.25f;

MaterialRef material(std::string name, Color c) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->colour = c;
    return m;
}

const std::array<Color, kVehicleCount> kPaint{{
    {0.85f, 0.15f, 0.12f, 1}, {0.15f, 0.3f, 0.75f, 1}, {0.95f, 0.75f, 0.1f, 1}, {0.2f, 0.55f, 0.3f, 1},
    {0.25f, 0.25f, 0.28f, 1}, {0.6f, 0.35f, 0.15f, 1}, {0.92f, 0.92f, 0.92f, 1}, {0.05f, 0.05f, 0.06f, 1},
}};

SceneObject& meshChild(SceneObject& parent, std::string name, Mesh mesh, MaterialRef mat, Vec3 pos) {
    SceneObject& o = createObject(std::move(name), &parent);
    o.setLocalPosition(pos);
    auto& r = o.add<MeshRenderer>();
    mesh.computeBounds();
    r.mesh = std::make_shared<const Mesh>(std::move(mesh));
    r.setSharedMaterial(std::move(mat));
    return o;
}

Light& lamp(SceneObject& parent, std::string name, Vec3 pos, Color colour, MaterialRef lens) {
    SceneObject& o = createObject(std::move(name), &parent);
    o.setLocalPosition(pos);
    auto& l = o.add<Light>();
    l.kind = Light::Kind::Point;
    l.colour = colour;
    l.range = 0;  // says the lamp is on; the lens shows it, the ground stays unlit
    l.intensity = 0;
    meshChild(o, "Lamp", meshes::box({0.3f, 0.12f, 0.05f}), std::move(lens), {0, 0, 0});
    return l;
}

void sensor(SceneObject& parent, std::string name, Vec3 centre, Vec3 size) {
    SceneObject& o = createObject(std::move(name), &parent);
    o.setLocalPosition(centre);
    auto& c = o.add<BoxCollider>();
    c.setSize(size);
    c.setTrigger(true);
}

}  // namespace

const VehicleProfile& vehicleProfile(int index) {
    if (index < 0 || index >= kVehicleCount)
        throw std::out_of_range("vehicle index " + std::to_string(index) + " is not 0.." +
                                std::to_string(kVehicleCount - 1));
    return kProfiles[size_t(index)];
}

VehicleTuning tuningFor(const VehicleProfile& s) {
    VehicleTuning t;
    t.enginePower = s.enginePower;
    t.maxSteerDegrees = s.maxSteerDegrees;
    t.wheelRadius = std::clamp(0.3f + 0.15f * (s.height - 1.35f), 0.3f, 0.4f);
    t.width = s.width;
    t.height = s.height;
    t.length = s.length;
    float halfBase = s.length * 0.3f, halfTrack = s.width * 0.5f - 0.2f;
    // Hubs sit where the wheels rest with the car's weight on the springs.
    float sag = 9.81f / (4 * t.suspensionStiffness);
    float y = t.wheelRadius + t.suspensionRest - sag;
    t.wheelMounts[0] = {-halfTrack, y, halfBase};
    t.wheelMounts[1] = {halfTrack, y, halfBase};
    t.wheelMounts[2] = {-halfTrack, y, -halfBase};
    t.wheelMounts[3] = {halfTrack, y, -halfBase};
    return t;
}

SceneObject& buildVehicle(SceneObject& parent, int index) {
    const VehicleProfile& s = vehicleProfile(index);
    VehicleTuning t = tuningFor(s);

    SceneObject& root = createObject(s.name, &parent);
    root.setTag("Player");
    auto& body = root.add<Rigidbody>();
    body.setMass(s.mass);
    body.linearDamping = 0.05f;
    body.angularDamping = 0.3f;
    auto& box = root.add<BoxCollider>();
    box.setCenter({0, (kClearance + s.height) * 0.5f, 0});
    box.setSize({s.width, s.height - kClearance, s.length});

    meshes::CarShape shape;
    shape.length = s.length;
    shape.width = s.width;
    shape.clearance = kClearance;
    shape.bodyHeight = (s.height - kClearance) * 0.48f;
    shape.cabinHeight = s.height - kClearance - shape.bodyHeight;
    shape.cabinLength = s.length * 0.5f;
    shape.cabinOffset = -0.06f * s.length;
    meshChild(root, "Body", meshes::carBody(shape), material(s.name + "Paint", kPaint[size_t(index)]), {0, 0, 0});

    auto tyre = material("Tyre", {0.08f, 0.08f, 0.08f, 1});
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    Mesh wheelMesh = meshes::wheel(t.wheelRadius, 0.24f);

    auto& vc = root.add<VehicleController>();
    vc.maxSpeed = s.defaultMaxSpeed;
    vc.tuning = t;
    for (int i = 0; i < 4; ++i) {
        Vec3 p = t.wheelMounts[i];
        p.y = t.wheelRadius;
        vc.wheels[i] = &meshChild(root, wheelNames[i], wheelMesh, tyre, p);
    }

    float rearZ = -s.length * 0.5f - 0.02f, lampY = kClearance + (s.height - kClearance) * 0.35f;
    float lampX = s.width * 0.5f - 0.25f;
    auto red = material("BrakeLens", {0.9f, 0.05f, 0.05f, 1});
    auto white = material("ReverseLens", {0.95f, 0.95f, 0.9f, 1});
    vc.brakeLights.push_back(&lamp(root, "BrakeLightL", {-lampX, lampY, rearZ}, {1, 0.1f, 0.1f, 1}, red));
    vc.brakeLights.push_back(&lamp(root, "BrakeLightR", {lampX, lampY, rearZ}, {1, 0.1f, 0.1f, 1}, red));
    vc.reverseLights.push_back(
        &lamp(root, "ReverseLightL", {-lampX + 0.35f, lampY, rearZ}, {1, 1, 0.95f, 1}, white));
    vc.reverseLights.push_back(
        &lamp(root, "ReverseLightR", {lampX - 0.35f, lampY, rearZ}, {1, 1, 0.95f, 1}, white));

    // Mirror sensors: a short volume in front of and behind the car.
    constexpr float kReach = 1.5f;
    Vec3 sensorSize{s.width + 0.3f, 1.0f, kReach};
    sensor(root, "frontcol", {0, kClearance + 0.5f, s.length * 0.5f + kReach * 0.5f}, sensorSize);
    sensor(root, "backcol", {0, kClearance + 0.5f, -s.length * 0.5f - kReach * 0.5f}, sensorSize);
    return root;
}

}  // namespace ts::vehicle
