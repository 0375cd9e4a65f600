#pragma once
// On a course's end point: the bay the car is parked in, in the end point's own frame
// (x across, z along; the end point stands at the bay's far end). Scene-assigned.
#include "gameplay/ParkingRating.h"
#include "platform/Component.h"

class ParkingBay : public ts::Component {
public:
    parking::Rect bay;  // centre and yaw relative to the end point

    // The bay on the ground, in world coordinates.
    parking::Rect world() const;
};
