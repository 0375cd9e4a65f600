#include "props/lookatcamera.h"

#include "platform/Log.h"
#include "props/MainCamera.h"

using namespace ts;

void lookatcamera::start() {
    m_Camera = mainCamera();
    if (!m_Camera) Log::error("lookatcamera on " + object().path() + " found no main camera");
}

void lookatcamera::update() {
    if (m_Camera) object().setRotation(m_Camera->object().rotation());
}
