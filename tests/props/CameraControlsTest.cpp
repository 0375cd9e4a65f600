/*
 * Drives the camera components with simulated fingers, a simulated pointer and stepped frames,
 * then checks the angles, positions and zoom they leave behind. Each test builds its own objects,
 * runs a frame so that the components start, feeds input and runs further frames, since the input
 * is acted on during a frame. Where messages matter, the log is emptied first so that a later read
 * holds just the lines of the step under test. The last test covers how the main camera is chosen
 * among several.
 */
#include <cmath>

#include "platform/Engine.h"
#include "platform/Physics.h"
#include "platform/Pointer.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "props/CameraPinch.h"
#include "props/MainCamera.h"
#include "props/Rotation.h"
#include "props/TouchRotation.h"
#include "props/cameramovement.h"
#include "props/lookatcamera.h"
#include "props/seletioncutscnee.h"
#include "props/setcamerarot.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

using CameraControls = PropsFixture;

// Compares component by component, so the error allowed in total length may be slightly above eps.
void expectNear(Vec3 got, Vec3 want, float eps = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

// The same rotation, whatever the sign of the quaternion.
void expectSameRotation(Quat a, Quat b) { EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f); }

// The touches hold where the fingers are now and how far they moved in this frame, so the earlier
// gap follows from position minus movement. In "apart by 100" both fingers were at x = 950 and are
// now at 900 and 1000: the gap went from 0 to 100 and the view narrows from 60 to about 59.17.
struct PinchCase {
    const char* name;
    std::vector<Touch> touches;
    bool orthographic;
    float start;  // field of view or orthographic size
    float want;
    bool orbit;   // the chase camera's orbit option after the frame
};

// The limits are reached by large movements. In "far apart" the gap grows from 100 to 1900, which
// would take 1800 x 0.5 / 60 = 15 degrees off 50, but the view stops at 49.1. The orthographic
// cases leave out the division by the frame rate, so the same 100 pixels change the size by 50.
TEST_F(CameraControls, PinchZoomsAndSwitchesTheOrbitOption) {
    const Vec2 a{900, 500}, b{1000, 500};
    const std::vector<PinchCase> cases = {
        // Apart by 100 in one frame at 60 frames per second: 100 x 0.5 / 60 degrees less.
        {"apart by 100", {{0, a, {-50, 0}}, {1, b, {50, 0}}}, false, 60, 60 - 100 * 0.5f / 60, false},
        {"together by 100", {{0, a, {50, 0}}, {1, b, {-50, 0}}}, false, 60, 60 + 100 * 0.5f / 60, false},
        {"far apart stops at the floor", {{0, {0, 500}, {-900, 0}}, {1, {1900, 500}, {900, 0}}}, false, 50, 49.1f, false},
        {"far together stops at the ceiling", {{0, a, {8000, 0}}, {1, b, {-8000, 0}}}, false, 98, 99.1f, false},
        {"orthographic: no frame time", {{0, a, {50, 0}}, {1, b, {-50, 0}}}, true, 5, 5 + 100 * 0.5f, false},
        {"orthographic floor", {{0, a, {-50, 0}}, {1, b, {50, 0}}}, true, 5, 0.1f, false},
        {"one finger", {{0, a, {-50, 0}}}, false, 60, 60, true},
        {"three fingers", {{0, a, {-50, 0}}, {1, b, {50, 0}}, {2, {10, 10}, {5, 5}}}, false, 60, 60, true},
        // A thumb on the gas pedal is not half of a pinch.
        {"one finger on a widget", {{0, a, {-50, 0}, false, true}, {1, b, {50, 0}}}, false, 60, 60, true},
        {"two beside a widget finger",
         {{0, a, {-50, 0}}, {1, b, {50, 0}}, {2, {10, 10}, {5, 5}, false, true}}, false, 60, 60 - 100 * 0.5f / 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& eye = createObject("cameracar");
        auto& cam = eye.add<Camera>();
        cam.orthographic = c.orthographic;
        (c.orthographic ? cam.orthographicSize : cam.fieldOfView) = c.start;
        auto& chase = eye.add<ChaseCamera>();
        auto& pinch = eye.add<CameraPinch>();
        rt.frame(1.0 / 60);  // start-up
        // Start from the opposite of the expected value, so a frame that leaves the option
        // untouched fails the case.
        chase.orbit = !c.orbit;
        Touches::current() = c.touches;
        rt.frame(1.0 / 60);
        // Emptied by hand, or the next case's start-up frame would already see these fingers and
        // zoom.
        Touches::current().clear();
        EXPECT_EQ(pinch.myCam, &cam);
        EXPECT_NEAR(c.orthographic ? cam.orthographicSize : cam.fieldOfView, c.want, 1e-3f);
        EXPECT_EQ(chase.orbit, c.orbit);
        destroy(eye);
        rt.frame(1.0 / 60);
    }
}

struct Orbiter {
    SceneObject* eye;
    SceneObject* target;
    cameramovement* move;
};

// The mover sits on an object of its own and reaches the camera and the target through pointers,
// so these have to be set before the first frame runs.
Orbiter makeOrbiter() {
    SceneObject& eye = createObject("storeCam");
    auto& cam = eye.add<Camera>();
    SceneObject& target = createObject("car");
    target.setPosition({2, 0, 3});
    auto& move = createObject("orbit").add<cameramovement>();
    move.cam = &cam;
    move.target = &target;
    move.distanceToTarget = 6;
    return {&eye, &target, &move};
}

TEST_F(CameraControls, FullWidthDragTurnsTheCameraHalfWayRound) {
    // Switched on beforehand, so that the check after the first frame shows that the component
    // turned it off.
    Input::setMultiTouch(true);
    Orbiter o = makeOrbiter();
    o.eye->setEulerAngles({15, 0, 0});
    rt.frame(kDt);
    EXPECT_FALSE(Input::multiTouch());
    // Reading the log also empties it; this drops the start-up lines so that the next read holds
    // only what the press wrote.
    logTexts();
    Pointer::press({0, 540});
    rt.frame(kDt);
    EXPECT_TRUE(o.move->isonce);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"mouse begin"});
    // Four quarter widths of 45 degrees each make 180. The pointer's height stays at 540, so no
    // pitch is added to the starting 15.
    for (int i = 1; i <= 4; ++i) {
        Pointer::moveTo({kCanvasWidth * i / 4, 540});
        rt.frame(kDt);
    }
    Pointer::release();
    rt.frame(kDt);
    EXPECT_FALSE(o.move->isonce);
    const Vec3 angles = o.eye->eulerAngles();
    EXPECT_NEAR(angles.y, 180, 1e-2f);
    EXPECT_NEAR(angles.x, 15, 1e-2f);  // the pitch is kept
    // The camera must end 6 units from the target and also look straight at it; the distance alone
    // would not show a wrong facing.
    EXPECT_NEAR(glm::length(o.eye->position() - o.target->position()), 6, 1e-3f);
    expectNear(o.eye->position() + o.eye->forward() * 6.0f, o.target->position());
    auto log = logTexts();
    EXPECT_EQ(log.front(), "mouse drag");
    EXPECT_EQ(log.back(), "Pressed left click.");
}

// Press, move and release all fall between two frames. The log shows the begin and the release but
// no drag, and the camera is not even brought to its distance of 6 from the target.
TEST_F(CameraControls, PressAndReleaseInOneFrameMovesNothing) {
    Orbiter o = makeOrbiter();
    o.eye->setPosition({1, 2, 3});
    rt.frame(kDt);
    logTexts();
    Pointer::press({500, 500});
    Pointer::moveTo({1500, 500});
    Pointer::release();
    rt.frame(kDt);
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"mouse begin", "Pressed left click."}));
    EXPECT_EQ(o.eye->position(), Vec3(1, 2, 3));
    EXPECT_FALSE(o.move->isonce);
}

// At 30 degrees per second, two frames of half a second give 30 degrees. Four held frames would
// add 60 more if the pause failed.
TEST_F(CameraControls, TurntablePausesWhileHeldAndResumesWhereItStopped) {
    SceneObject& eye = createObject("camera");
    eye.add<Camera>();
    eye.setPosition({0, 1, -10});  // looks along +z at the car
    SceneObject& centre = createObject("centre");
    SceneObject& car = createObject("car");
    car.setPosition({0, 1, 0});
    // The press is found by what lies under the pointer, so the car needs a collider where the
    // camera looks.
    car.add<BoxCollider>().setSize({2, 2, 2});
    auto& turn = car.add<TouchRotation>();
    turn.target = &centre;
    turn.speed = 30;
    rt.frame(0.5);
    rt.frame(0.5);
    EXPECT_NEAR(car.eulerAngles().y, 30, 1e-3f);

    // The camera faces the car along the middle of the view, so the centre of the canvas falls on
    // it.
    Pointer::press({kCanvasWidth / 2, kCanvasHeight / 2});  // on the car
    for (int i = 0; i < 4; ++i) {
        Pointer::moveTo({kCanvasWidth / 2 + 10.0f * i, kCanvasHeight / 2});
        rt.frame(0.5);
        EXPECT_TRUE(turn.IsTouchOn);
    }
    EXPECT_NEAR(car.eulerAngles().y, 30, 1e-3f);
    Pointer::release();
    // The frame that sees the release already turns the car again: this one and the next add 15
    // degrees each, from 30 to 60.
    rt.frame(0.5);
    EXPECT_FALSE(turn.IsTouchOn);
    rt.frame(0.5);
    EXPECT_NEAR(car.eulerAngles().y, 60, 1e-3f);
    expectNear(car.position(), {0, 1, 0});  // turning about its own up line

    Pointer::press({50, 50});  // beside the car: no pause
    rt.frame(1);
    Pointer::release();
    EXPECT_FALSE(turn.IsTouchOn);
    EXPECT_NEAR(car.eulerAngles().y, 90, 1e-3f);
}

// The object starts 2 units along +x from the target, so a quarter turn must move it round the
// target and not just spin it in place.
TEST_F(CameraControls, TurntableCirclesAnOffCentreTarget) {
    SceneObject& centre = createObject("centre");
    centre.setPosition({1, 0, 0});
    SceneObject& thing = createObject("thing");
    thing.setPosition({3, 0, 0});
    auto& turn = thing.add<TouchRotation>();
    turn.target = &centre;
    turn.speed = 90;
    rt.frame(1);
    expectNear(thing.position(), {1, 0, -2});  // 90 degrees about +y takes +x to -z
}

// The rig takes its start angles from its own object, with yaw in x and pitch in y. Yaw grows by
// 0.2 in each frame, so 50 frames lead from 90 to 100 while pitch stays at 20.
TEST_F(CameraControls, RigOrbitsItsTargetAFifthOfADegreeEachFrame) {
    SceneObject& target = createObject("menuCar");
    target.setPosition({5, 0, 5});
    SceneObject& rigObj = createObject("rig");
    rigObj.setEulerAngles({20, 90, 0});
    auto& rig = rigObj.add<Rotation>();
    rig.target = &target;
    rig.distance = 8;
    for (int i = 0; i < 50; ++i) rt.frame(kDt);
    EXPECT_NEAR(rig.x, 100, 1e-3f);
    EXPECT_NEAR(rig.y, 20, 1e-3f);
    const Quat rot = quatFromEuler({20, 100, 0});
    expectSameRotation(rigObj.rotation(), rot);
    // The offset is turned with the rig: 8 units back along its own forward axis and one up along
    // its own up axis.
    expectNear(rigObj.position(), target.position() + rot * Vec3(0, 1, -8));
    // Its forward axis passes one unit up its own up axis from the target.
    expectNear(rigObj.position() + rigObj.forward() * 8.0f - rigObj.up(), target.position());

    // One frame passes before the position is noted, so that the target is really gone. After
    // that, neither the place nor the yaw may change.
    destroy(target);
    rt.frame(kDt);
    const Vec3 at = rigObj.position();
    const float yaw = rig.x;
    rt.frame(kDt);
    EXPECT_EQ(rigObj.position(), at);
    EXPECT_EQ(rig.x, yaw);
}

// The two runs bracket the one-second mark, at 0.9 and 1.1 seconds. The yaw of 45 has to survive
// the change of pitch.
TEST_F(CameraControls, PitchIsSetOneSecondAfterStart) {
    SceneObject& eye = createObject("cam");
    eye.setEulerAngles({0, 45, 0});
    eye.add<setcamerarot>().camXrot = 20;
    runFor(0.9);
    expectNear(eye.eulerAngles(), {0, 45, 0});
    runFor(0.2);
    expectNear(eye.eulerAngles(), {20, 45, 0});
}

// The sign copies the camera's rotation instead of aiming at its position, and does so in
// beforeRender, which the test calls by hand. Turning the camera and running a frame must
// therefore leave the sign as it was.
TEST_F(CameraControls, SignFollowsTheCameraItFoundAtStart) {
    SceneObject& first = createObject("Main Camera");
    first.setTag("MainCamera");
    auto& firstCam = first.add<Camera>();
    first.setEulerAngles({10, 30, 0});
    SceneObject& sign = createObject("sign");
    auto& look = sign.add<lookatcamera>();
    rt.frame(kDt);
    look.beforeRender(firstCam);  // as a camera is about to draw it
    expectSameRotation(sign.rotation(), first.rotation());
    first.setEulerAngles({0, 120, 0});
    rt.frame(kDt);
    expectSameRotation(sign.rotation(), quatFromEuler({10, 30, 0}));  // a frame alone turns nothing
    look.beforeRender(firstCam);
    expectSameRotation(sign.rotation(), first.rotation());

    // With the first camera off, the second is the tagged one still on. A sign that looked the
    // camera up again would now turn to the second.
    first.setActive(false);
    SceneObject& second = createObject("other");
    second.setTag("MainCamera");
    auto& secondCam = second.add<Camera>();
    second.setEulerAngles({0, -60, 0});
    rt.frame(kDt);
    look.beforeRender(secondCam);  // whichever camera draws it, it faces the one it found
    EXPECT_EQ(look.m_Camera, &firstCam);
    expectSameRotation(sign.rotation(), first.rotation());
}

// The first camera in the list is on while the panel shows, the second while it is hidden. Two
// rounds show that the swap works again after the first opening.
TEST_F(CameraControls, PanelVisibilitySwapsTheTwoCameras) {
    SceneObject& menuCam = createObject("menuCam");
    SceneObject& storeCam = createObject("storeCam");
    SceneObject& panel = createObject("StorePanel");
    // Hidden before the component is added, so that its first activation is the one inside the
    // loop.
    panel.setActive(false);
    panel.add<seletioncutscnee>().cams = {&storeCam, &menuCam};
    for (int round = 0; round < 2; ++round) {
        panel.setActive(true);
        rt.frame(kDt);
        EXPECT_TRUE(storeCam.activeSelf());
        EXPECT_FALSE(menuCam.activeSelf());
        panel.setActive(false);
        rt.frame(kDt);
        EXPECT_FALSE(storeCam.activeSelf());
        EXPECT_TRUE(menuCam.activeSelf());
    }
}

}  // namespace

// The main camera: the first tagged one in scene order that is on, else the screen camera
// of the greatest depth (the last made among equals), never one drawing into a texture.
TEST_F(CameraControls, TheMainCameraIsTheFirstTaggedOneOnElseTheDeepestScreenCamera) {
    EXPECT_EQ(mainCamera(), nullptr);
    auto cam = [](const char* name, float depth, bool tagged = false) -> Camera& {
        SceneObject& o = createObject(name);
        if (tagged) o.setTag("MainCamera");
        Camera& c = o.add<Camera>();
        c.depth = depth;
        return c;
    };
    Camera& low = cam("low", 0);
    Camera& high = cam("high", 2);
    Camera& alsoHigh = cam("alsoHigh", 2);
    // The deepest of all, but it draws into a texture, so it must lose to a camera of depth 2.
    Camera& mirror = cam("mirror", 5);
    mirror.target = std::make_shared<RenderTexture>();
    EXPECT_EQ(mainCamera(), &alsoHigh);
    // A camera drops out either when its component is disabled, as here, or when its object is
    // inactive, as below.
    alsoHigh.setEnabled(false);
    EXPECT_EQ(mainCamera(), &high);
    high.object().setActive(false);
    EXPECT_EQ(mainCamera(), &low);

    // The names run against the order of creation on purpose: "second" is made first and has to
    // win, whatever the names suggest.
    Camera& second = cam("second", 0, true);
    Camera& first = cam("first", 0, true);
    EXPECT_EQ(mainCamera(), &second);  // made first
    second.setEnabled(false);
    EXPECT_EQ(mainCamera(), &first);
    // Switching it back on restores its precedence over "first", so the order in which cameras are
    // enabled does not count.
    second.setEnabled(true);
    EXPECT_EQ(mainCamera(), &second);
    destroy(second.object());
    rt.frame(kDt);
    EXPECT_EQ(mainCamera(), &first);
    // No tagged camera is on any more and both cameras of depth 2 are still off, so the choice
    // falls back to "low".
    first.object().setActive(false);
    EXPECT_EQ(mainCamera(), &low);
}
