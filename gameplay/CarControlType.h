#pragma once
// Sits on the vehicle package's on-screen controls object: picks the control scheme
// and highlights the chosen control-type button.
#include <vector>

#include "platform/Component.h"

class CarControlType : public ts::Component {
public:
    // Set in the scene: one highlight per control type (0 wheel, 1 buttons, 2 tilt).
    std::vector<ts::SceneObject*> highlights;

    void SelectControlType(int n);
};
