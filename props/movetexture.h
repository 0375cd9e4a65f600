#pragma once
// Scrolls the main texture of its renderer's own material copy along v by
// `scrollSpeed` repeats per second of game time (other users of the material stay
// still). The texture wraps.
#include "platform/Component.h"

namespace ts {
class MeshRenderer;
}

class movetexture : public ts::Component {
public:
    float scrollSpeed = 0.5f;
    ts::MeshRenderer* rend = nullptr;

    void start() override;
    void update() override;
};
