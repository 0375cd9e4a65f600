/*
 * Keeps the latest keyboard and gamepad state, merges the two and passes the result to the
 * on-screen controls, with both setters and the frame's input step ending in the same apply.
 */
#include "app/DriveInputs.h"

#include <algorithm>

#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts {

void DriveInputs::setKeys(const media::DriveKeys& keys) {
    keys_ = keys;
    apply();
}

void DriveInputs::setPads(const media::DriveKeys& pads) {
    pads_ = pads;
    apply();
}

media::DriveKeys DriveInputs::merged() const {
    media::DriveKeys m;
    // The neutral value returned here makes apply let go of everything held.
    if (modalOverlay()) return m;
    m.gas = std::max(keys_.gas, pads_.gas);
    m.brake = std::max(keys_.brake, pads_.brake);
    m.steer = keys_.steer != 0 ? keys_.steer : OnScreenControls::steerResponse(pads_.steer);  // a stick is analogue
    m.handbrake = keys_.handbrake || pads_.handbrake;
    return m;
}

void DriveInputs::apply() {
    const media::DriveKeys m = merged();
    // Without this test every frame would overwrite what touch or a script has set.
    if (m == applied_) return;
    applied_ = m;
    OnScreenControls::setPedals(m.gas, m.brake);
    OnScreenControls::setSteer(m.steer);
    OnScreenControls::setHandbrake(m.handbrake);
}

}  // namespace ts
