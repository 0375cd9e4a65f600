#pragma once
// A flat ground, a gear lever bar and one car of the store on it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "vehicle/VehicleFactory.h"

namespace ts::test {

class CarOnGround : public ::testing::Test {
protected:
    Runtime rt;
    std::unique_ptr<PhysicsWorld> world;
    SceneObject* car = nullptr;
    VehicleController* vc = nullptr;
    ScrollBar* gearbar = nullptr;

    void SetUp() override { setUpWith(0); }

    void setUpWith(int vehicle) {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        world = PhysicsWorld::install(rt);
        auto& ground = createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<BoxCollider>().setSize({400, 1, 400});
        gearbar = &createObject("gearbar").add<ScrollBar>();
        auto& cars = createObject("PlayerCars");
        car = &vehicle::buildVehicle(cars, vehicle);
        vc = car->get<VehicleController>();
        run(0.5);  // settle on the springs
    }

    void run(double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) rt.frame(1.0 / 60);
    }
    // Runs until `done` holds or `limit` seconds have passed; returns the seconds taken.
    template <class F>
    double runUntil(F done, double limit) {
        double t = 0;
        while (t < limit && !done()) {
            rt.frame(1.0 / 60);
            t += 1.0 / 60;
        }
        return t;
    }
    void pedals(float gas, float brake) { OnScreenControls::setPedals(gas, brake); }
    Vec3 pos() const { return car->position(); }
};

}  // namespace ts::test
