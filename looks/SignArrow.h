#pragma once
// The arrow on a camera-facing sign, pointing as a road sign does: straight up for
// "on ahead", sideways for "off to that side", down for "below here". As a camera is
// about to draw it (so headless it never turns), it turns within the sign's face towards
// `target` as seen from the camera that was the main one at start-up: across the view
// for the target's offset to the camera's right, up for its offset ahead along the
// ground plus its height above the sign. The arrow's
// mesh points along its own +X; its parent, the sign, faces the way the camera looks
// (lookatcamera), so the turn is about the sign's z axis.
#include "platform/Component.h"

namespace ts {
class Camera;
}

class SignArrow : public ts::Component {
public:
    ts::Vec3 target{0.0f};  // world position pointed at
    ts::Camera* eye = nullptr;

    void start() override;
    void beforeRender(ts::Camera& camera) override;
    // Turns to point as seen from `eye` now.
    void point();

    // Degrees counter-clockwise from the sign's right at which the arrow points from
    // `from` to `to` for an eye of that world rotation; `keep` when `to` is at `from`.
    static float signAngle(ts::Quat eye, ts::Vec3 from, ts::Vec3 to, float keep);

private:
    float degrees_ = 0;
};
