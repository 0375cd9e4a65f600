#pragma once
// The mirror frame of the in-play interface: the view the car's sensors show fills the
// whole frame; with both showing, each takes its half and shows the middle of its picture.
// The rear view is shown mirrored, as a rear-view mirror shows it.
// While the mirror cameras are off (the finish view) the frame is hidden: it would have
// nothing to show.
#include "platform/Component.h"
#include "platform/Widgets.h"

class MirrorFrame : public ts::Component {
public:
    ts::SceneObject* front = nullptr;    // the front and rear views, children of the frame
    ts::SceneObject* back = nullptr;
    ts::SceneObject* cameras = nullptr;  // the mirror cameras' root
    float border = 14;                   // canvas units of frame around the views

    void lateUpdate() override;
};
