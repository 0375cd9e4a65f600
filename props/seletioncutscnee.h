#pragma once
// Two cameras switched by this object's visibility: the first is active while the
// object is, the second otherwise.
#include <vector>

#include "platform/Component.h"

class seletioncutscnee : public ts::Component {
public:
    std::vector<ts::SceneObject*> cams;  // exactly two camera objects

    void onEnable() override { show(true); }
    void onDisable() override { show(false); }

private:
    void show(bool first);
};
