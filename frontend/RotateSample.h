#pragma once
// The wobble of the next level's button: once started, it rocks its object about
// its own z axis for as long as the object exists.
#include "platform/Component.h"

class RotateSample : public ts::Component {
public:
    void start() override;
};
