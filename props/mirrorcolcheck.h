#pragma once
// A mirror sensor on the vehicle: shows the front or rear view while an obstacle
// stays inside it. "frontcol" drives mirrorFront, "backcol" mirrorBack.
#include "platform/Component.h"

class mirrorcolcheck : public ts::Component {
public:
    ts::SceneObject* mirrorFront = nullptr;
    ts::SceneObject* mirrorBack = nullptr;
    ts::SceneObject* mirrorimage = nullptr;

    void triggerStay(ts::SceneObject& other) override;
    void triggerExit(ts::SceneObject& other) override;

private:
    void showView(bool on);
    bool reported_ = false;  // a missing view was logged once
};
