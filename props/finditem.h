#pragma once
// Adjusts the props of the live course once per load of the driving scene, 0.2 s
// after it starts: barrier heights (most levels from 40 on), the cube, the plank
// cylinders, two kinds of cone and the pole colliders.
#include <string_view>

#include "platform/Component.h"

class finditem : public ts::Component {
public:
    static constexpr double kDelay = 0.2;

    void start() override;
    // The adjusting pass. Changes are relative, so it runs once per component.
    void runthiscode();

    // Whether the barrier rods and stands are lowered at level L.
    static bool barriersLowered(int level);

    static constexpr std::string_view kRod = "kw_barriers_rod";
    static constexpr std::string_view kStand = "kw_barriers_stand_white";
    static constexpr std::string_view kCube = "Cube_001 (1)";
    static constexpr std::string_view kCylinder = "Cylinder";
    static constexpr std::string_view kCone2 = "cone_02";
    static constexpr std::string_view kCone4 = "cone_04";

private:
    bool done_ = false;
};
