/*
 * Takes a vehicle's figures by simulating it in fixed steps of 1/60 s and reading its speed and
 * position between frames. Each of the three runs builds its own Yard, so none inherits speed,
 * place or tuning from the one before. The pedals and steering are static state outside the Yard,
 * which resets them when it is built and again when it goes; two yards must therefore not be alive
 * at once. Controls are set after construction, once the car has settled.
 */
#include "tools/vehiclecard/Measure.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "vehicle/VehicleFactory.h"

namespace ts::vehiclecard {

namespace {

constexpr double kDt = 1.0 / 60;

// Members are destroyed in reverse order, so the physics world goes before the runtime it was
// installed on. The two raw pointers are not owned here.
struct Yard {
    Runtime rt;
    std::unique_ptr<PhysicsWorld> world;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;

    explicit Yard(int index) {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        world = PhysicsWorld::install(rt);
        auto& ground = createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        // One unit high and centred at y = -0.5, so the top lies at y = 0.
        ground.add<BoxCollider>().setSize({1000, 1, 1000});
        createObject("gearbar").add<ScrollBar>();
        car = &vehicle::buildVehicle(createObject("PlayerCars"), index);
        vc = car->get<VehicleController>();
        OnScreenControls::resetInput();
        run(0.5);  // settle on the springs
    }
    ~Yard() { OnScreenControls::resetInput(); }
    void run(double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number loses
        // none: 0.5 s gives 30 frames.
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) rt.frame(kDt);
    }
    template <class F>
    double until(F done, double limit) {
        // The condition is tested before each frame, so one that already holds gives 0; one that
        // never does gives about `limit`, which looks like a measured time.
        double t = 0;
        while (t < limit && !done()) {
            rt.frame(kDt);
            t += kDt;
        }
        return t;
    }
};

}  // namespace

content::VehicleCard measure(int index) {
    content::VehicleCard card;
    card.name = vehicle::vehicleProfile(index).name;
    card.length = vehicle::vehicleProfile(index).length;
    {
        Yard y(index);
        OnScreenControls::setPedals(1, 0);
        card.zeroTo30 = float(y.until([&] { return y.vc->currentSpeed >= 30; }, 30));
        y.run(14);
        card.topSpeed = y.vc->currentSpeed;
    }
    {
        Yard y(index);
        y.vc->maxSpeed = 10;
        OnScreenControls::setPedals(1, 0);
        OnScreenControls::setSteer(-1);
        y.run(4);  // at full lock and a steady pace
        float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
        double t = 0;
        // The car must get round once in this time for the extremes to span its circle: 12 s at 10
        // km/h is about 33 m of path, a circle some 10.6 m across.
        while (t < 12) {
            y.rt.frame(kDt);
            t += kDt;
            Vec3 p = y.car->position();
            lo[0] = std::min(lo[0], p.x), hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.z), hi[1] = std::max(hi[1], p.z);
        }
        // The mean of the extents along x and z, taken from the car's position and not its outer
        // corners: 9.8 and 10.2 give 10.
        card.turningCircle = 0.5f * ((hi[0] - lo[0]) + (hi[1] - lo[1]));
    }
    {
        Yard y(index);
        OnScreenControls::setPedals(1, 0);
        y.until([&] { return y.vc->currentSpeed >= 30; }, 30);
        Vec3 from = y.car->position();
        OnScreenControls::setPedals(0, 1);
        // The absolute value lets a slow backward roll count as stopped too.
        y.until([&] { return std::abs(y.vc->currentSpeed) < 0.5f; }, 20);
        card.stopFrom30 = glm::distance(from, y.car->position());
    }
    return card;
}

}  // namespace ts::vehiclecard
