#pragma once
// What the built-in driver is given: the way through a course, and the hands it drives
// with. Plain types, for code that hands them over without the driver itself.
#include <string>
#include <vector>

#include "platform/Math.h"

namespace ts::vehicle {

// The intended way through a course, in the order it is driven. Each point is a
// world position of the car's origin (y is ignored).
struct AutopilotPath {
    struct Point {
        Vec3 position{0.0f};
        // The leg that ends at this point is driven in reverse. Where the flag changes
        // between two legs the car stops at the point between them and shifts gear.
        bool reverse = false;
        // Name of a moving gate (pole or plank). The car stops at this point, watches
        // the lane from this point to the next one for the colliders of that object (and
        // its children), and drives on when a clear spell as long as the last one it saw
        // leaves time to get past. Put the point a little before the gate and the next
        // point well past it.
        std::string waitFor;
    };
    std::vector<Point> points;
};

// The driver's hands on the controls (Autopilot::Hands).
struct AutopilotHands {
    virtual ~AutopilotHands() = default;
    virtual void pedals(float gas, float brake) = 0;  // each 0..1
    virtual void steer(float x) = 0;                  // -1..1, + right
    virtual bool pressGearLever() = 0;                // false: no lever to press
    virtual void letGo() {}                           // the driver stops driving
};

}  // namespace ts::vehicle
