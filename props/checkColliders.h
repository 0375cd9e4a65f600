#pragma once
// Rebuilds the colliders of a prop group: every mesh and box collider of the group
// goes, and each direct child gets one box collider fitted to its mesh.
#include "platform/Component.h"

class checkColliders : public ts::Component {
public:
    void start() override;
};
