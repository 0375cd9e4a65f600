#pragma once
// Shows the brake-light mesh while the light on this object is lit (intensity above
// 0) and hides it otherwise. The vehicle package drives the light.
#include "platform/Component.h"

namespace ts {
class MeshRenderer;
}

class lightscript : public ts::Component {
public:
    ts::MeshRenderer* brakelight = nullptr;

    void update() override;

private:
    bool warned_ = false;  // a missing reference is logged once, not every frame
};
