#pragma once
// The engine's hum on a looping audio source beside it: pitch and loudness follow the
// live car's speed.
#include "platform/Component.h"

class EngineSound : public ts::Component {
public:
    void lateUpdate() override;
};
