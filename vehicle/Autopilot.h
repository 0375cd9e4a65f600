#pragma once
// The built-in driver: follows a course's path on the real physics through the
// same controls a player uses (pedals, steering, gear lever, handbrake).
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "vehicle/AutopilotPath.h"

namespace ts {
class VehicleController;
class ScrollBar;
}

namespace ts::vehicle {

class Autopilot : public Component {
public:
    AutopilotPath path;

    // What the driver does with the controls. Unset, it feeds the controls' inputs
    // directly (OnScreenControls::setPedals and setSteer, the gear lever's button).
    using Hands = AutopilotHands;
    std::shared_ptr<Hands> hands;

    float cruiseSpeed = 14;     // km/h, forward legs
    float reverseSpeed = 7;     // km/h, reverse legs
    float stopTolerance = 0.2f; // metres, how close a stop point counts as reached
    float gateWaitLimit = 40;   // seconds of waiting for a gate before driving on anyway

    // Starts driving `p` from its first point; the first leg starts where the live car
    // stands when the driver first runs.
    void setPath(AutopilotPath p);
    // Puts a driver with this path into the loaded scene (an object named "Autopilot").
    static Autopilot& engage(AutopilotPath p);
    // The car came to rest at the last point.
    bool finished() const { return state_ == State::Done; }
    // Index of the point being driven to.
    int targetIndex() const { return target_; }
    bool waitingForGate() const { return state_ == State::WaitGate; }
    // The car has made no headway for a few seconds with the gas pressed (blocked).
    bool stuck() const { return stuckFor_ >= 3; }

    void update() override;
    void onDisable() override;

    // Whether the gate object `gate` is clear of the lane of a car of the given width and
    // height going from `from` to `to`. `reach`, when given, receives how far along the
    // lane the gate's colliders extend (metres from `from`), in the lane or not.
    static bool laneClear(const SceneObject& gate, Vec3 from, Vec3 to, float width, float height,
                          float* reach = nullptr);

private:
    enum class State { Drive, Stopping, Shift, WaitGate, Done };
    void enter(State s);
    void drive(VehicleController& car);
    void waitGate(VehicleController& car, float dt);
    void pressGearLever(VehicleController& car);
    void pedals(float gas, float brake);
    void steer(float x);
    void pedalsFor(VehicleController& car, float targetKmh, bool reverse);
    bool isStopPoint(int i) const;
    bool needsShift(int i) const;
    Vec3 legStart(int i) const;
    // The turn at point j (from the leg into it to the leg out of it) and the next leg's
    // length, kept per point with the three points they were made from.
    struct Corner {
        Vec2 a{0.0f}, b{0.0f}, c{0.0f};
        float turn = 0, next = 0;
        bool made = false;
    };
    const Corner& corner(int j, Vec2 a, Vec2 b, Vec2 c);
    std::vector<Corner> corners_;

    State state_ = State::Drive;
    int target_ = 0;
    bool advanceAfterShift_ = false;
    double stateTime_ = 0;       // seconds in the current state
    double lastPress_ = -1;      // stateTime_ of the last gear lever press
    Vec3 start_{0.0f};           // where the car stood when the driver first ran
    bool started_ = false;
    bool gateSeen_ = false;      // the gate has been seen in the lane while waiting
    double gateClearFor_ = 0;    // seconds the watched gate has been out of the lane
    double gateWindow_ = -1;     // length of the last whole clear spell, -1 unknown
    double stuckFor_ = 0;
    float gas_ = 0;              // the gas the driver gives now
    bool stuckReported_ = false;
};

}  // namespace ts::vehicle
