#pragma once
// The steering settings of the settings panels: the sensitivity of analogue steering,
// kept in the saved state ("steerSensitivity", percent, 50..200 in steps of 10, absent
// 100), and the tilt's straight-ahead ("tiltNeutral", the device's roll in hundredths of
// a degree, absent 0). On wake both reach the on-screen controls; with a slider it shows
// the sensitivity, and moving the slider changes it and stores each new step.
#include "platform/Component.h"
#include "platform/Widgets.h"

class SteeringSettings : public ts::Component {
public:
    static constexpr int kStep = 10;

    // Set in the scene, where there is one: the slider (0..1 spans the range) and its caption.
    ts::ScrollBar* sensitivity = nullptr;
    ts::TextLabel* sensitivityTxt = nullptr;
    // Set in the scene: a label that says what the calibrate button did.
    ts::TextLabel* calibrateTxt = nullptr;

    void wake() override;
    // The way the device is held now steers straight ahead (tilt steering).
    void CalibrateTilt();

    // The stored sensitivity, a damaged value brought onto the range and its steps.
    static int stored();
    static float sliderValue(int percent);
    static int percentAt(float sliderValue);  // the nearest step

private:
    void show(int percent);
};
