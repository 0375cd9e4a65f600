#pragma once
// Sets its object's pitch to `camXrot` one second after start-up, keeping its yaw and
// roll. Done once.
#include "platform/Component.h"

class setcamerarot : public ts::Component {
public:
    static constexpr double kDelay = 1;  // seconds of game time

    float camXrot = 0;  // degrees

    void start() override;
    void setrotation();
};
