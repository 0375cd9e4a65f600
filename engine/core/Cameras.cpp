// The cameras that are live now, kept as they are enabled and disabled.
#include <algorithm>

#include "platform/Rendering.h"

namespace ts {

namespace {
std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
void forget(Camera* c) {
    auto& all = liveCameras();
    all.erase(std::remove(all.begin(), all.end(), c), all.end());
}
}  // namespace

const std::vector<Camera*>& Camera::live() { return liveCameras(); }

void Camera::onEnable() {
    forget(this);
    liveCameras().push_back(this);
}

void Camera::onDisable() { forget(this); }

// A runtime that goes with its objects still live disables nothing.
Camera::~Camera() { forget(this); }

}  // namespace ts
