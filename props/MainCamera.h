#pragma once
// The scene's main camera: the enabled camera on an active object tagged "MainCamera",
// or, when no camera carries the tag, the screen camera drawn last (the one seen).
#include "platform/Rendering.h"

ts::Camera* mainCamera();

// The world ray through a pointer position (reference-canvas units) of a camera that
// draws to the screen: origin on the near plane, unit direction.
struct ViewRay {
    ts::Vec3 origin, direction;
};
ViewRay rayThrough(const ts::Camera& cam, ts::Vec2 canvasPoint);
// A canvas point as the camera's viewport coordinates, 0..1 across and up the screen.
ts::Vec2 toViewport(ts::Vec2 canvasPoint);
