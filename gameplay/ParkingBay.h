#pragma once
// On a course's end point: the bay the car is parked in, in the end point's own frame
// (x across, z along; the end point stands at the bay's far end). Scene-assigned.
#include <cstddef>

#include "gameplay/ParkingRating.h"
#include "platform/Component.h"

class ParkingBay : public ts::Component {
public:
    parking::Rect bay;  // centre and yaw relative to the end point

    // The bay on the ground, in world coordinates.
    parking::Rect world() const;

    // The bay on `endPoint`, or nullptr. The bays of live courses are listed as they switch
    // on, so the frame that stops the car finds its bay without a look through the end
    // point's components (a first cast of each of their classes, in cold memory).
    static const ParkingBay* on(const ts::SceneObject& endPoint);

    void onEnable() override;
    void onDisable() override;

private:
    size_t slot_ = 0;  // its place in the list of live bays, while it is on
};
