#pragma once
// A plank that swings about its z axis to -90 degrees and back, forever. Its first
// child is the board the car touches.
#include "platform/Component.h"

class plank : public ts::Component {
public:
    static constexpr float kTargetZ = -90;  // degrees
    static constexpr float kSpeed = 10;     // degrees per second
    static constexpr float kDelay = 0.5f;   // seconds

    void start() override;
};
