/*
 * Turns a bay kept relative to its end point into world coordinates, and lists the switched-on
 * bays so that on() finds one by comparing pointers. Each bay remembers its slot in that list,
 * which lets onDisable remove it without a search.
 */
#include "gameplay/ParkingBay.h"

#include <cmath>
#include <vector>

#include "platform/SceneObject.h"

namespace {
struct LiveBay {
    const ts::SceneObject* object;  // compared without a visit to the bay itself
    ParkingBay* bay;
};
std::vector<LiveBay>& liveBays() {
    static std::vector<LiveBay> bays;
    return bays;
}
}  // namespace

parking::Rect ParkingBay::world() const {
    const ts::SceneObject& o = object();
    const ts::Vec3 c = o.rotation() * ts::Vec3(bay.centre.x, 0, bay.centre.y) + o.position();
    const ts::Vec3 along = o.rotation() * ts::Vec3(0, 0, 1);
    parking::Rect r = bay;
    r.centre = {c.x, c.z};
    // The turned +Z axis gives the end point's yaw: facing +X it is (1, 0, 0), which adds 90
    // degrees.
    r.yaw = bay.yaw + std::atan2(along.x, along.z) * 57.29577951f;
    return r;
}

void ParkingBay::onEnable() {
    auto& bays = liveBays();
    // Read before the push, so it is the index the new entry gets.
    slot_ = bays.size();
    bays.push_back({&object(), this});
}

void ParkingBay::onDisable() {
    auto& bays = liveBays();
    // A bay that is not listed at its slot leaves the list alone, so a repeated switch-off removes
    // no other bay.
    if (slot_ >= bays.size() || bays[slot_].bay != this) return;
    // The last entry fills the gap and learns its new slot; order in the list is not kept.
    bays[slot_] = bays.back();
    bays[slot_].bay->slot_ = slot_;
    bays.pop_back();
}

const ParkingBay* ParkingBay::on(const ts::SceneObject& endPoint) {
    for (const LiveBay& b : liveBays())
        if (b.object == &endPoint) return b.bay;
    return endPoint.get<ParkingBay>();  // switched off: found the long way
}
