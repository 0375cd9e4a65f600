// The menu's cameras and backdrop: the slow orbit behind the main menu, the store's
// camera switched in with the store panel, levelled a second after it first shows and
// orbited round the car by a drag, and the backdrop's flowing road.
#include <cmath>

#include "FrontendFixture.h"
#include "content/MenuBackdrop.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "looks/WheelSpin.h"
#include "props/Rotation.h"
#include "props/movetexture.h"
#include "vehicle/VehicleFactory.h"

namespace {

using ts::Vec3;

struct MenuCameras : FrontendFixture {
    void open() {
        rt.loadSceneNow(ts::content::kMenuScene);
        frames(1);
    }
    ts::SceneObject& storeCam() { return obj("Main Camera"); }
    ts::SceneObject& menuCam() { return obj("MenuCamera"); }
    static float yawDifference(float a, float b) { return std::remainder(a - b, 360.0f); }
};

TEST_F(MenuCameras, TheStorePanelSwitchesTheTwoCamerasEachTime) {
    open();
    EXPECT_TRUE(active("MenuCamera"));
    EXPECT_FALSE(active("Main Camera"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        MenuManager::instance->OnclickStore();
        frames(1);
        EXPECT_TRUE(active("Main Camera"));
        EXPECT_FALSE(active("MenuCamera"));
        ASSERT_TRUE(press("StorePanel/BackToMenu"));
        frames(1);
        EXPECT_FALSE(active("Main Camera"));
        EXPECT_TRUE(active("MenuCamera"));
    }
}

// The orbit is seen through the main panel alone: behind the menu's other, opaque
// screens it is not drawn, and it draws again with the main panel.
TEST_F(MenuCameras, TheMenuOrbitIsDrawnOnlyWhileTheMainPanelShows) {
    open();
    const auto* view = menuCam().get<ts::Camera>();
    EXPECT_TRUE(view->enabled());
    ASSERT_TRUE(press("OnClickSetting"));
    frames(1);
    EXPECT_TRUE(active("MenuCamera"));
    EXPECT_FALSE(view->enabled());
    ASSERT_TRUE(press("ShowMenu"));
    frames(1);
    EXPECT_TRUE(view->enabled());
}

TEST_F(MenuCameras, TheMenuOrbitTurnsAFifthOfADegreeARenderedFrameRoundTheBackdropsCar) {
    open();
    const auto& orbit = *menuCam().get<Rotation>();
    ASSERT_NE(orbit.target, nullptr);
    const float start = orbit.x;
    frames(50);
    EXPECT_NEAR(orbit.x - start, 50 * Rotation::kDegreesPerFrame, 1e-3f);
    const Vec3 angles = menuCam().eulerAngles();
    EXPECT_NEAR(yawDifference(angles.y, orbit.x), 0, 1e-2f);
    EXPECT_NEAR(yawDifference(angles.x, orbit.y), 0, 1e-2f);
    const Vec3 expect = orbit.target->position() + menuCam().rotation() * Vec3(0, 1, -orbit.distance);
    EXPECT_LT(glm::distance(menuCam().position(), expect), 1e-3f);
    // It circles a point under the car, so the car stands in the view's upper half.
    const Vec3 car = obj("MenuBackdrop/CarMount").position();
    EXPECT_NEAR(glm::distance(glm::vec2(orbit.target->position().x, orbit.target->position().z), glm::vec2(car.x, car.z)), 0,
                1e-3f);
    EXPECT_LT(orbit.target->position().y, car.y);
}

TEST_F(MenuCameras, TheStoreCameraLevelsASecondAfterItFirstShowsAndADragOrbitsItRoundTheCar) {
    open();
    MenuManager::instance->OnclickStore();
    frames(1);
    const float tilted = storeCam().eulerAngles().x;
    run(0.9);
    EXPECT_NEAR(storeCam().eulerAngles().x, tilted, 1e-3f);
    run(0.2);
    EXPECT_NEAR(storeCam().eulerAngles().x, 12, 1e-3f);
    EXPECT_GT(tilted, 12.5f);
    EXPECT_NEAR(yawDifference(storeCam().eulerAngles().y, 0), 0, 1e-3f);

    // From the left edge to the right one: half a turn about the aim over the turntable,
    // at the same distance and pitch.
    const Vec3 aim = obj("StoreCameraTarget").position();
    const float distance = glm::distance(storeCam().position(), aim);
    ts::Pointer::press({0, 540});
    frames(1);
    ts::Pointer::moveTo({ts::kCanvasWidth, 540});
    frames(1);
    ts::Pointer::release();
    frames(1);
    EXPECT_NEAR(yawDifference(storeCam().eulerAngles().y, 180), 0, 1e-2f);
    EXPECT_NEAR(storeCam().eulerAngles().x, 12, 1e-2f);
    EXPECT_NEAR(glm::distance(storeCam().position(), aim), distance, 1e-3f);
    EXPECT_LT(glm::distance(storeCam().position() + storeCam().forward() * distance, aim), 1e-3f);
}

TEST_F(MenuCameras, TheBackdropShowsTheChosenCarOnAFlowingRoadThatOnlyTheMenusOrbitSees) {
    ts::Prefs::setInt("SelectedPlayer", 3);
    open();
    const ts::SceneObject& mount = obj("MenuBackdrop/CarMount");
    ASSERT_GE(mount.childCount(), 1);
    EXPECT_EQ(mount.child(0)->name(), ts::vehicle::vehicleProfile(3).name);

    auto* road = obj("MenuBackdrop/Road").get<ts::MeshRenderer>();
    run(3);
    EXPECT_NEAR(road->drawn()->mainTextureOffset.y, float(ts::Time::time()) * ts::content::kMenuRoadFlow, 1e-4f);
    EXPECT_EQ(road->sharedMaterial()->mainTextureOffset, ts::Vec2(0, 0));  // only this road's copy flows
    // The wheels roll at its pace.
    const auto& roll = *mount.child(0)->get<WheelSpin>();
    EXPECT_EQ(roll.wheels.size(), 4u);
    for (const ts::SceneObject* w : roll.wheels) ASSERT_NE(w, nullptr);
    EXPECT_NEAR(roll.speed, ts::content::kMenuRoadFlow * 10, 1e-5f);
    EXPECT_NEAR(roll.radius, ts::vehicle::tuningFor(ts::vehicle::vehicleProfile(3)).wheelRadius, 1e-6f);
    const float turned = std::fmod(float(ts::Time::time()) * roll.speed / roll.radius, 6.2831853f);
    EXPECT_NEAR(std::remainder(roll.angle() - turned, 6.2831853f), 0, 1e-2f);
    EXPECT_NEAR(std::abs(glm::dot(roll.wheels[2]->localRotation(), glm::angleAxis(roll.angle(), Vec3(1, 0, 0)))), 1, 1e-5f);

    // Drawn only, on its own layer, which the store's camera leaves out.
    std::function<void(const ts::SceneObject&)> check = [&](const ts::SceneObject& o) {
        EXPECT_EQ(o.layer(), ts::content::kMenuBackdropLayer) << o.path();
        for (auto* c : o.getAll<ts::Collider>()) EXPECT_FALSE(c->enabled()) << o.path();
        for (auto* b : o.getAll<ts::Rigidbody>()) EXPECT_FALSE(b->enabled()) << o.path();
        for (const ts::SceneObject* ch : o.children()) check(*ch);
    };
    check(obj("MenuBackdrop"));
    EXPECT_EQ(storeCam().get<ts::Camera>()->cullingMask & (1u << ts::content::kMenuBackdropLayer), 0u);
}

// A stored vehicle index out of range shows the first car instead of failing the menu.
TEST_F(MenuCameras, ABadStoredVehicleShowsTheFirstCar) {
    ts::Prefs::setInt("SelectedPlayer", 99);
    open();
    EXPECT_EQ(obj("MenuBackdrop/CarMount").child(0)->name(), ts::vehicle::vehicleProfile(0).name);
}

}  // namespace

// Rolling forward, the top of a wheel goes ahead and the wheel turns speed / radius a second.
TEST_F(MenuCameras, WheelsRollForwardAtTheirSpeed) {
    auto& car = ts::createObject("Car");
    auto& wheel = ts::createObject("Wheel", &car);
    auto& roll = car.add<WheelSpin>();
    roll.wheels = {&wheel};
    roll.radius = 0.5f;
    roll.speed = 1;
    frames(1);
    EXPECT_NEAR(roll.angle(), float(kDt) * 2, 1e-5f);
    EXPECT_GT((wheel.localRotation() * Vec3(0, 1, 0)).z, 0.01f);
}
