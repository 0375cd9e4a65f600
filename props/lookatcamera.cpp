#include "props/lookatcamera.h"

#include "platform/Log.h"
#include "props/MainCamera.h"

using namespace ts;

void lookatcamera::start() {
    m_Camera = mainCamera();
    if (!m_Camera) Log::error("lookatcamera on " + object().path() + " found no main camera");
}

// Every camera that draws the sign sees it facing the main one (a mirror shows its back).
void lookatcamera::beforeRender(Camera& /*camera*/) { face(); }

void lookatcamera::face() {
    if (m_Camera) object().setRotation(m_Camera->object().rotation());
}
