#pragma once
// The finish view: circles the parked car slowly, looking down at it.
#include "platform/Component.h"

class FinishView : public ts::Component {
public:
    static constexpr float kDegreesPerSecond = 20;
    static constexpr float kRadius = 7.5f, kHeight = 4.5f;  // of the eye around the car
    static constexpr float kStartDegrees = 150;             // the first look, from the car's heading

    void onEnable() override;
    void lateUpdate() override;

private:
    float angle_ = 0;
};
