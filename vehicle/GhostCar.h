#pragma once
// A translucent copy of a car driving a recorded run's track beside the live one: drawn
// only (one mesh, one draw call; no collider, no tag), at the pose the record held at the
// same moment of its run. It goes once the track ends.
#include <memory>

#include "platform/Component.h"
#include "vehicle/RunRecord.h"

namespace ts::vehicle {

class GhostCar : public Component {
public:
    std::shared_ptr<const RunRecord> run;
    double startTime = 0;  // game time the recorded run's clock is counted from

    // The ghost of `run` in the loaded scene (an object named "GhostCar"), drawn as vehicle
    // `run->vehicle` in `tint` (its alpha the see-through).
    static GhostCar& create(std::shared_ptr<const RunRecord> run, Color tint);
    void lateUpdate() override;
};

}  // namespace ts::vehicle
