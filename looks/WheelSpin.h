#pragma once
// Turns a display car's wheels as if it rolled forward at `speed`: the menu's car on its
// flowing road, whose own controller (and so its wheels) is off.
#include <vector>

#include "platform/Component.h"

class WheelSpin : public ts::Component {
public:
    std::vector<ts::SceneObject*> wheels;
    float radius = 0.35f;  // metres
    float speed = 0;       // metres a second, forward (+Z)

    void update() override;
    float angle() const { return angle_; }  // radians turned so far, about the wheels' x axis

private:
    float angle_ = 0;
};
