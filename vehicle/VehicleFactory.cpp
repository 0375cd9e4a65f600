#include "vehicle/VehicleFactory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <stdexcept>

#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"

namespace ts::vehicle {
namespace {

// Store order. Each drives to its kind: the hatch light and nimble, the coupe quick to
// speed and to stop, the SUV strong but heavy, the pickup and the van slow and long to
// stop, the limousine fast on the straight but wide in the turns. Bigger cars turn less
// sharply. The store's cards are measured from these (tools/vehiclecard).
const std::array<VehicleProfile, kVehicleCount> kProfiles{{
    {"CityHatch", 3.8f, 1.70f, 1.45f, 1050, 3000, 40, 50, 9.0f, 2.5f},
    {"Sedan", 4.5f, 1.80f, 1.45f, 1350, 4300, 38, 50, 9.4f, 2.7f},
    {"Coupe", 4.3f, 1.85f, 1.30f, 1300, 5600, 37, 60, 10.5f, 3.0f},
    {"Estate", 4.7f, 1.85f, 1.50f, 1450, 4300, 36, 50, 8.8f, 2.6f},
    {"Suv", 4.6f, 1.95f, 1.75f, 1850, 6000, 35, 50, 8.2f, 2.5f},
    {"Pickup", 5.2f, 2.00f, 1.80f, 2050, 5600, 33, 40, 7.6f, 2.4f},
    {"Van", 5.0f, 2.00f, 2.00f, 2150, 4900, 34, 40, 7.2f, 2.3f},
    {"Limousine", 5.6f, 1.90f, 1.45f, 2250, 7400, 32, 60, 8.6f, 2.6f},
}};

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

// A lamp of the car: a light that only says it is on (no range) and, as its child
// "Lamp", the lit lens from the model's node of the same name, which the car switches.
Light& lamp(SceneObject& parent, std::string name, Vec3 pos, Color colour, const std::string& model) {
    SceneObject& o = createObject(name, &parent);
    o.setLocalPosition(pos);
    auto& l = o.add<Light>();
    l.kind = Light::Kind::Point;
    l.colour = colour;
    l.range = 0;  // says the lamp is on; the lens shows it, the ground stays unlit
    l.intensity = 0;
    SceneObject& lens = createObject("Lamp", &o);
    lens.setLocalPosition(-pos);  // the model's lamps sit in the car's frame
    auto& r = lens.add<MeshRenderer>();
    r.castShadows = false;
    r.setEnabled(false);
    r.prepare = [model, name](MeshRenderer& mr) { models::fill(mr, model, name); };
    return l;
}

void sensor(SceneObject& parent, std::string name, Vec3 centre, Vec3 size) {
    SceneObject& o = createObject(std::move(name), &parent);
    o.setLocalPosition(centre);
    auto& c = o.add<BoxCollider>();
    c.setSize(size);
    c.setTrigger(true);
}

// A box from the ground to the roof over the car's length and width, one per vehicle.
MeshRef boundsBox(const VehicleProfile& s) {
    static std::map<std::string, MeshRef> made;
    MeshRef& m = made[s.name];
    if (!m) {
        Mesh b = meshes::box({s.width, s.height, s.length});
        b = meshes::transformed(b, glm::translate(Mat4(1.0f), Vec3(0, s.height * 0.5f, 0)));
        b.computeBounds();
        m = std::make_shared<const Mesh>(std::move(b));
    }
    return m;
}

}  // namespace

const VehicleProfile& vehicleProfile(int index) {
    if (index < 0 || index >= kVehicleCount)
        throw std::out_of_range("vehicle index " + std::to_string(index) + " is not 0.." +
                                std::to_string(kVehicleCount - 1));
    return kProfiles[size_t(index)];
}

Color paintOf(int index) {
    vehicleProfile(index);  // checks the index
    return kPaint[size_t(index)];
}

std::string modelName(int index) {
    std::string name = vehicleProfile(index).name;
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

VehicleTuning tuningFor(const VehicleProfile& s) {
    VehicleTuning t;
    t.enginePower = s.enginePower;
    t.maxSteerDegrees = s.maxSteerDegrees;
    t.brakeDecel = s.brakeDecel;
    t.grip = s.grip;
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

    // What the car looks like comes from its model, read when it is first drawn. The
    // paint is made here, so a crash's flash can give it back; the model's paint fills
    // it in.
    const std::string model = modelName(index);
    auto paint = material(s.name + "Paint", kPaint[size_t(index)]);
    paint->shine = 0.75f;
    auto& bodyLook = createObject("Body", &root).add<MeshRenderer>();
    bodyLook.setSharedMaterial(paint);
    // Until it is drawn the body is a box of the car's size, which is what anything that
    // places the car (the store's turntable) measures; the model keeps inside it.
    bodyLook.mesh = boundsBox(s);
    bodyLook.prepare = [model, paint](MeshRenderer& r) {
        models::fill(r, model, "Body");
        if (MaterialRef fromFile = r.sharedMaterial()) *paint = *fromFile;
        r.setSharedMaterial(paint);
    };

    auto& vc = root.add<VehicleController>();
    vc.maxSpeed = s.defaultMaxSpeed;
    vc.tuning = t;
    const char* wheelNames[4] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = t.wheelMounts[i];
        p.y = t.wheelRadius;
        SceneObject& wheel = createObject(wheelNames[i], &root);
        wheel.setLocalPosition(p);
        wheel.add<MeshRenderer>().prepare = [model, node = std::string(wheelNames[i])](MeshRenderer& r) {
            models::fill(r, model, node);  // tyre and rim, about the hub
        };
        vc.wheels[i] = &wheel;
    }

    float rearZ = -s.length * 0.5f - 0.02f, lampY = kClearance + (s.height - kClearance) * 0.35f;
    float lampX = s.width * 0.5f - 0.25f;
    auto lit = [&](const char* name, Vec3 pos, Color colour, std::vector<Light*>& lights,
                   std::vector<MeshRenderer*>& meshes) {
        Light& l = lamp(root, name, pos, colour, model);
        lights.push_back(&l);
        meshes.push_back(l.object().child(0)->get<MeshRenderer>());
    };
    lit("BrakeLightL", {-lampX, lampY, rearZ}, {1, 0.1f, 0.1f, 1}, vc.brakeLights, vc.brakeLamps);
    lit("BrakeLightR", {lampX, lampY, rearZ}, {1, 0.1f, 0.1f, 1}, vc.brakeLights, vc.brakeLamps);
    lit("ReverseLightL", {-lampX + 0.35f, lampY, rearZ}, {1, 1, 0.95f, 1}, vc.reverseLights, vc.reverseLamps);
    lit("ReverseLightR", {lampX - 0.35f, lampY, rearZ}, {1, 1, 0.95f, 1}, vc.reverseLights, vc.reverseLamps);
    std::vector<Light*> head;
    lit("HeadLights", {0, lampY, s.length * 0.5f + 0.02f}, {1, 1, 0.9f, 1}, head, vc.headLamps);
    // Their light on the road ahead: a fan on the ground, shown with the lamps.
    auto& beam = head[0]->object().child(0)->add<MeshRenderer>();
    beam.castShadows = false;
    beam.setEnabled(false);
    beam.prepare = [length = s.length](MeshRenderer& r) {
        Mesh m = meshes::plane({5.5f, 11}, 1, 1, {1, 1});
        m = meshes::transformed(m, glm::translate(Mat4(1.0f), Vec3(0, 0.03f, length * 0.5f + 5.2f)));
        m.computeBounds();
        r.mesh = std::make_shared<const Mesh>(std::move(m));
        auto glow = material("HeadlightBeam", {0.45f, 0.43f, 0.37f, 1});
        glow->mainTexture = "beam";
        glow->blend = Material::Blend::Light;
        glow->emission = {1, 1, 1, 1};
        r.setSharedMaterial(glow);
    };
    vc.headLamps.push_back(&beam);

    // Mirror sensors: a short volume in front of and behind the car.
    constexpr float kReach = 1.5f;
    Vec3 sensorSize{s.width + 0.3f, 1.0f, kReach};
    sensor(root, "frontcol", {0, kClearance + 0.5f, s.length * 0.5f + kReach * 0.5f}, sensorSize);
    sensor(root, "backcol", {0, kClearance + 0.5f, -s.length * 0.5f - kReach * 0.5f}, sensorSize);
    return root;
}

}  // namespace ts::vehicle
