#pragma once
// The built-in driver's hands on the on-screen controls: fingers on the pedals, on the
// wheel (or the steering buttons) and on the gear lever, through the script's fingers,
// so a level is driven by touches alone.
#include <memory>

#include "app/ScriptFingers.h"
#include "vehicle/AutopilotPath.h"

namespace ts {

class FingerHands : public vehicle::AutopilotHands {
public:
    explicit FingerHands(std::shared_ptr<ScriptFingers> fingers) : fingers_(std::move(fingers)) {}

    void pedals(float gas, float brake) override;
    void steer(float x) override;
    bool pressGearLever() override;
    void letGo() override;

    // Once a frame, after the driver's update: the fingers follow what it wants.
    void act();

    // Finger numbers.
    static constexpr int kGas = 1, kBrake = 2, kWheel = 3, kLever = 4, kLeft = 5, kRight = 6;

private:
    struct Pedal {
        int finger;
        const char* widget;
        float want = 0, due = 0;  // due: the share of pressing still owed
    };
    // Puts finger `id` down on, or lifts it from, the active widget named `widget`.
    void hold(int id, const char* widget, bool on);
    bool down(int id) const;
    void wheel();
    void buttons();

    std::shared_ptr<ScriptFingers> fingers_;
    Pedal gas_{kGas, "Accelerator"}, brake_{kBrake, "Brake"};
    float steer_ = 0;
    float fingerAngle_ = 90;  // degrees around the wheel's centre, unwrapped
};

}  // namespace ts
