#pragma once
// A pole that sinks to a height and rises back, forever, after a delay.
#include "platform/Component.h"

class moveup : public ts::Component {
public:
    float movedownpoint = 0;  // world y the pole travels to from its start height
    float delay = 0;          // seconds before the first movement

    static constexpr float kSpeed = 2;  // world units per second

    void start() override;
};
