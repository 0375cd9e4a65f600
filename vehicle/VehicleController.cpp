/*
 * Drives a Bullet raycast vehicle from the shared control inputs and shows its state on the wheels
 * and lamps. Impl is an action of the physics world: on each step preStep() sets steering, engine
 * force and brakes, Bullet computes the wheels, and postStep() reads back speed and ground
 * contact. attach() ties it to the current world and body, and update() repeats that call so a
 * replaced one is picked up. currentSpeed works both ways: it reports the speed, and a value
 * written from outside is imposed on the car at the next step.
 */
#include <btBulletDynamicsCommon.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"
#include "vehicle/BulletBridge.h"

namespace ts {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kKmh = 3.6f;

// Enabled controllers in the order they were enabled; live() takes the front one.
std::vector<VehicleController*>& registry() {
    static std::vector<VehicleController*> r;
    return r;
}

using vehicle::bridge::toBt;

// Moves by at most step and stops on the target: from 0.2 towards 1 by 0.5 gives 0.7, from 0.9 it
// gives 1.
float approach(float from, float to, float step) {
    if (from < to) return std::min(from + step, to);
    return std::max(from - step, to);
}

}  // namespace

// Deriving from the Bullet vehicle lets the inputs be applied in every physics step, not just once
// per drawn frame. The base keeps a plain pointer to the raycaster, so this object owns it.
struct VehicleController::Impl : btRaycastVehicle {
    Impl(VehicleController& o, const btVehicleTuning& t, btRigidBody* chassis, btDiscreteDynamicsWorld* w,
         std::unique_ptr<btVehicleRaycaster> rc)
        : btRaycastVehicle(t, chassis, rc.get()), owner(o), world(w), raycaster(std::move(rc)) {}

    VehicleController& owner;
    btDiscreteDynamicsWorld* world;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    float steer = 0;          // -1..1, current front wheel position
    float publishedSpeed = 0; // currentSpeed as last written by the controller
    int wheelsOnGround = 0;
    // What each wheel's look was last made from, and the pose written then.
    struct WheelLook {
        const SceneObject* wheel = nullptr;
        Vec3 position{0.0f};
        float steering = 0, turn = 0;
        Quat rotation{1, 0, 0, 0};
    };
    WheelLook looks[4];

    void updateAction(btCollisionWorld* w, btScalar dt) override {
        // When preStep() refuses, postStep() is skipped too, and currentSpeed keeps its last
        // value.
        if (!preStep(float(dt))) return;
        btRaycastVehicle::updateAction(w, dt);
        postStep();
    }

    bool preStep(float dt);
    void postStep();
};

// Inputs for this step: steering, engine and brakes on the four wheels.
bool VehicleController::Impl::preStep(float dt) {
    btRigidBody* chassis = getRigidBody();
    Rigidbody* rb = owner.body();
    // The body can be replaced or made kinematic between two calls of attach(); a vehicle tied to
    // the old one must not drive it.
    if (!rb || vehicle::bridge::body(*rb) != chassis || chassis->isStaticOrKinematicObject()) return false;
    const VehicleTuning& t = owner.tuning;
    const float mass = rb->mass();

    btVector3 fwdWS = chassis->getWorldTransform().getBasis().getColumn(2);
    btVector3 upWS = chassis->getWorldTransform().getBasis().getColumn(1);
    // An exact comparison works because postStep() writes the same value to both, so a difference
    // means an outside write.
    if (owner.currentSpeed != publishedSpeed) {
        // Written from outside: the car takes that speed along its heading at once.
        btVector3 v = chassis->getLinearVelocity();
        // 36 km/h becomes 10 m/s along the heading. The vertical part is kept so a falling car
        // goes on falling, while sideways sliding is dropped.
        chassis->setLinearVelocity(fwdWS * (owner.currentSpeed / kKmh) + upWS * v.dot(upWS));
        if (owner.currentSpeed == 0) chassis->setAngularVelocity(btVector3(0, 0, 0));
        for (int i = 0; i < getNumWheels(); ++i) getWheelInfo(i).m_deltaRotation = 0;
        publishedSpeed = owner.currentSpeed;
    }

    const auto& in = OnScreenControls::input();
    const bool rev = owner.reverse();
    const bool handbrake = in.handbrake || OnScreenControls::handbrakeInput();
    const float gas = std::clamp(in.gas, 0.0f, 1.0f), brake = std::clamp(in.brake, 0.0f, 1.0f);
    const float v = chassis->getLinearVelocity().dot(fwdWS);

    // Steering: eases towards the input, a little less lock as speed grows.
    float lockScale = 1.0f / (1.0f + std::max(0.0f, std::abs(v) - 4.0f) * 0.06f);
    // Up to 4 m/s the full lock is available; at 14 m/s the scale is 1 / (1 + 10 * 0.06) = 0.625.
    float target = std::clamp(OnScreenControls::steerInput(steer), -1.0f, 1.0f) * lockScale;
    steer = approach(steer, target, t.steerRate * dt);
    const float angle = glm::radians(t.maxSteerDegrees) * steer;
    // Wheels 0 and 1 are the front pair, by the order in which attach() adds them.
    setSteeringValue(angle, 0);
    setSteeringValue(angle, 1);

    const float dir = rev ? -1.0f : 1.0f;
    const float along = v * dir;  // speed in the direction the gear drives
    const float vmax = std::max(0.0f, owner.maxSpeed) / kKmh;
    float engine = 0, brakeFront = 0, brakeRear = 0;
    // Bullet takes a brake as an impulse per wheel and step, hence the dt. For 1200 kg, 6 m/s² and
    // a step of 1/60 s the car needs 120, which is 30 on each of four wheels.
    auto impulse = [&](float decel, int wheels) { return mass * decel * dt / float(wheels); };
    // The order sets the priority: handbrake over brake over gas, so gas under either brake gives
    // no engine force.
    if (handbrake) {
        brakeRear = impulse(t.handbrakeDecel, 2);
        brakeFront = impulse(t.coastDecel, 4);
    } else if (brake > 0) {
        brakeFront = brakeRear = impulse(t.brakeDecel * brake, 4);
    } else if (gas > 0) {
        if (along < vmax) {
            // Power fades over the last 0.8 m/s below the limit, so 0.4 below it half is left and
            // the car settles instead of overshooting. Rolling against the gear leaves along
            // negative, which gives full power.
            float taper = std::clamp((vmax - along) / 0.8f, 0.0f, 1.0f);
            engine = dir * gas * t.enginePower * taper / 4;
        } else {
            // Above the limit, for example after it was lowered, the car is slowed gently at 2
            // m/s².
            brakeFront = brakeRear = impulse(2.0f, 4);
        }
    } else {
        // Rolling resistance, and a firm hold once the car has all but stopped.
        float d = std::abs(v) < 0.3f ? t.brakeDecel : t.coastDecel;
        brakeFront = brakeRear = impulse(d, 4);
    }
    for (int i = 0; i < 4 && i < getNumWheels(); ++i) {
        applyEngineForce(engine, i);
        setBrake(i < 2 ? brakeFront : brakeRear, i);
    }
    owner.braking_ = handbrake || brake > 0;
    if (engine != 0 || std::abs(v) > 0.01f) chassis->activate(true);
    return true;
}

void VehicleController::Impl::postStep() {
    btRigidBody* chassis = getRigidBody();
    btVector3 fwdWS = chassis->getWorldTransform().getBasis().getColumn(2);
    // Signed: negative while the car rolls backwards, whatever the gear.
    owner.currentSpeed = publishedSpeed = chassis->getLinearVelocity().dot(fwdWS) * kKmh;
    wheelsOnGround = 0;
    for (int i = 0; i < getNumWheels(); ++i)
        if (getWheelInfo(i).m_raycastInfo.m_isInContact) ++wheelsOnGround;
}

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    detach();
}

Rigidbody* VehicleController::body() const { return object().get<Rigidbody>(); }

bool VehicleController::reverse() const {
    auto* bar = gearbar();
    // Without a gear bar the car is in forward gear.
    return bar && bar->value() >= 0.5f;
}

float VehicleController::steerAngle() const {
    return impl_ ? impl_->steer * tuning.maxSteerDegrees : 0.0f;
}

// Three wheels are enough, so one hanging over a kerb does not count as being in the air.
bool VehicleController::grounded() const { return impl_ && impl_->wheelsOnGround >= 3; }

VehicleController* VehicleController::live() {
    auto& r = registry();
    return r.empty() ? nullptr : r.front();
}

ScrollBar* VehicleController::gearbar() const {
    double now = Time::realTime();
    // reverse() asks for the bar in every physics step, so a failed search by name is repeated
    // only after half a second. onEnable() clears the wait.
    if (!gearbar_ && now >= nextLookup_) {
        nextLookup_ = now + 0.5;
        if (auto* o = findObject("gearbar")) gearbar_ = o->get<ScrollBar>();
    }
    return gearbar_;
}

void VehicleController::onEnable() {
    auto& r = registry();
    if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
    gearbar_ = nullptr;
    nextLookup_ = 0;
    attach();
}

void VehicleController::onDisable() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    detach();
    braking_ = false;
}

void VehicleController::start() { attach(); }

void VehicleController::attach() {
    Rigidbody* rb = body();
    btDiscreteDynamicsWorld* world = vehicle::bridge::world();
    btRigidBody* chassis = rb ? vehicle::bridge::body(*rb) : nullptr;
    // With the same world and body there is nothing to do, which makes it cheap to call every
    // frame.
    if (impl_ && impl_->world == world && impl_->getRigidBody() == chassis) return;
    detach();
    // The controller then stays without a vehicle, steerAngle() gives 0, and the next update()
    // tries again.
    if (!world || !chassis) return;

    const VehicleTuning& t = tuning;
    btRaycastVehicle::btVehicleTuning bt_;
    bt_.m_suspensionStiffness = t.suspensionStiffness;
    // A little under critical damping for the four springs together.
    const float critical = 2.0f * std::sqrt(4.0f * t.suspensionStiffness) / 4.0f;
    // The critical value works out as the square root of the stiffness: 25 gives 5, so compression
    // gets 3.5 and rebound 4.
    bt_.m_suspensionCompression = 0.7f * critical;
    bt_.m_suspensionDamping = 0.8f * critical;
    // Bullet wants this one in centimetres: a rest length of 0.3 m gives 30.
    bt_.m_maxSuspensionTravelCm = 100 * t.suspensionRest;
    bt_.m_frictionSlip = t.grip;
    bt_.m_maxSuspensionForce = rb->mass() * kGravity * 4;

    impl_ = std::make_unique<Impl>(*this, bt_, chassis, world, vehicle::bridge::wheelRaycaster(world, chassis));
    impl_->setCoordinateSystem(0, 1, 2);
    // Hub positions are given on the car's object; the chassis frame may sit elsewhere.
    const btTransform& com = chassis->getWorldTransform();
    btTransform objectTf = toBt(object().rotation(), object().position());
    // If the chassis frame sits 0.5 above the object's origin, a hub at height 0.6 becomes 0.1.
    // The suspension and axle directions below take only the rotation, since an offset means
    // nothing to them.
    btTransform chassisFromObject = com.inverse() * objectTf;
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = impl_->addWheel(chassisFromObject(toBt(t.wheelMounts[i])),
                                         chassisFromObject.getBasis() * btVector3(0, -1, 0),
                                         chassisFromObject.getBasis() * btVector3(-1, 0, 0), t.suspensionRest,
                                         t.wheelRadius, bt_, i < 2);
        // Lets little of the tyres' side force act on roll, so the car does not tip over in turns.
        w.m_rollInfluence = 0.05f;
    }
    // Bullet would otherwise put a standing car to sleep.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    // Keeps the first preStep() from taking the present value for an outside write and resetting
    // the car's velocity.
    impl_->publishedSpeed = currentSpeed;
    world->addAction(impl_.get());
}

void VehicleController::detach() {
    if (!impl_) return;
    // The world may already be gone at shutdown; then there is nothing to leave.
    if (impl_->world && impl_->world == vehicle::bridge::world()) impl_->world->removeAction(impl_.get());
    impl_.reset();
}

void VehicleController::update() {
    attach();
    const float on = lightIntensity;
    for (Light* l : brakeLights)
        if (l) l->intensity = braking_ ? on : 0.0f;
    const bool rev = reverse();
    for (Light* l : reverseLights)
        if (l) l->intensity = rev ? on : 0.0f;
    auto show = [](const std::vector<MeshRenderer*>& lamps, bool lit) {
        for (MeshRenderer* r : lamps)
            if (r && r->enabled() != lit) r->setEnabled(lit);
    };
    show(brakeLamps, braking_);
    show(reverseLamps, rev);
    show(headLamps, headlights);
}

// The wheel objects follow the simulated wheels: suspension travel, steering, spin.
namespace {
template <class T>
bool sameBits(const T& a, const T& b) {
    // No tolerance: the smallest change counts as a new pose.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

void VehicleController::lateUpdate() {
    if (!impl_) return;
    for (int i = 0; i < 4 && i < impl_->getNumWheels(); ++i) {
        if (!wheels[i]) continue;
        const btWheelInfo& w = impl_->getWheelInfo(i);
        Vec3 p = tuning.wheelMounts[i];
        // The wheel hangs below its mount by the current spring length: a mount at 0.6 with a
        // length of 0.25 puts it at 0.35.
        p.y -= float(w.m_raycastInfo.m_suspensionLength);
        const float steering = float(w.m_steering), turn = float(w.m_rotation);
        // No step since the last frame (or the car at rest): the same pose, already there.
        auto& last = impl_->looks[i];
        // The object's own pose is checked as well, so a wheel moved by other code is put back
        // even when the simulation stands still.
        if (last.wheel == wheels[i] && sameBits(last.position, p) && sameBits(last.steering, steering) &&
            sameBits(last.turn, turn) && sameBits(wheels[i]->localPosition(), p) &&
            sameBits(wheels[i]->localRotation(), last.rotation))
            continue;
        wheels[i]->setLocalPosition(p);
        Quat yaw = glm::angleAxis(steering, Vec3(0, 1, 0));
        Quat spin = glm::angleAxis(turn, Vec3(1, 0, 0));
        // The spin about the axle comes first, then the steering about the vertical. The other way
        // round, the steering axis would tumble with the rolling wheel.
        wheels[i]->setLocalRotation(yaw * spin);
        // The rotation is read back from the object because the next comparison is bit for bit
        // with what it returns.
        last = {wheels[i], p, steering, turn, wheels[i]->localRotation()};
    }
}

}  // namespace ts
