#pragma once
// Sits a display-only car on the store's turntable: its visual bounds centred over the
// table's axis, its lowest point on the disc, and a soft contact shadow under it the
// size of its footprint. The car is the mount's child; the shadow goes under the car, so
// it shows and hides with it.
#include "platform/Component.h"
#include "platform/Rendering.h"

class TurntableMount : public ts::Component {
public:
    ts::SceneObject* car = nullptr;
    float discTop = 0;            // the disc's top in the table's frame
    ts::MaterialRef shadow;       // drawn on a flat square, stretched to the footprint
    void update() override;
    bool placed() const { return placed_; }

private:
    bool placed_ = false;
};
