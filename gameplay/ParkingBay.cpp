#include "gameplay/ParkingBay.h"

#include <cmath>

#include "platform/SceneObject.h"

parking::Rect ParkingBay::world() const {
    const ts::SceneObject& o = object();
    const ts::Vec3 c = o.rotation() * ts::Vec3(bay.centre.x, 0, bay.centre.y) + o.position();
    const ts::Vec3 along = o.rotation() * ts::Vec3(0, 0, 1);
    parking::Rect r = bay;
    r.centre = {c.x, c.z};
    r.yaw = bay.yaw + std::atan2(along.x, along.z) * 57.29577951f;
    return r;
}
