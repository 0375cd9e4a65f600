#include "engine/media/InputSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSystem.h"
#include "platform/Log.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"

namespace ts::media {

InputSystem::InputSystem(ui::Interaction& ui, AudioSystem* audio) : ui_(ui), audio_(audio) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_SENSOR | SDL_INIT_HAPTIC) != 0)
        SDL_InitSubSystem(SDL_INIT_EVENTS);
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accel_ = SDL_SensorOpen(i);
            break;
        }
    if (SDL_NumHaptics() > 0) {
        haptic_ = SDL_HapticOpen(0);
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    Touches::current().clear();
}

InputSystem::~InputSystem() {
    if (accel_) SDL_SensorClose(accel_);
    if (haptic_) SDL_HapticClose(haptic_);
    Touches::current().clear();
}

void InputSystem::setScreen(int w, int h, int windowW, int windowH) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
    mouseScaleX_ = windowW > 0 ? float(screenW_) / float(windowW) : 1.0f;
    mouseScaleY_ = windowH > 0 ? float(screenH_) / float(windowH) : 1.0f;
    if (Runtime::exists()) {
        Runtime::current().screenWidth = screenW_;
        Runtime::current().screenHeight = screenH_;
    }
    ui_.setCanvas(ui::Canvas::forScreen(screenW_, screenH_));
}

bool InputSystem::bindKey(std::string_view keyName, std::string button) {
    SDL_Keycode k = SDL_GetKeyFromName(std::string(keyName).c_str());
    if (k == SDLK_UNKNOWN) {
        Log::warning("no key is named \"" + std::string(keyName) + "\"; the button \"" + button + "\" stays unbound");
        return false;
    }
    keyButtons_[int(k)] = std::move(button);
    return true;
}

void InputSystem::objectDestroyed(SceneObject& obj) { fingers_.forget(obj); }

void InputSystem::setFocused(bool focused) {
    focused_ = focused;
    if (!focused) fingers_.liftAll();  // their lifts go to whatever has the focus now
    if (audio_) audio_->setFocusMuted(!focused);
    if (Runtime::exists()) Runtime::current().focused = focused;
}

void InputSystem::handle(const SDL_Event& e) {
    const ui::Canvas& cv = ui_.canvas();
    switch (e.type) {
    case SDL_QUIT:
        Device::quit();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            if (onResize) onResize(e.window.data1, e.window.data2);
        } else if (e.window.event == SDL_WINDOWEVENT_MOVED) {
            if (onMoved) onMoved();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
            setFocused(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
            setFocused(true);
        }
        break;
    case SDL_RENDER_DEVICE_RESET:
        if (onDeviceReset) onDeviceReset();
        break;
    // A phone sends these as the app goes to the background and comes back.
    case SDL_APP_WILLENTERBACKGROUND:
        setFocused(false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        setFocused(true);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            fingers_.down(kMouse, cv.fromPixel({float(e.button.x) * mouseScaleX_, float(e.button.y) * mouseScaleY_}));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && fingers_.isDown(kMouse))
            fingers_.move(kMouse, cv.fromPixel({float(e.motion.x) * mouseScaleX_, float(e.motion.y) * mouseScaleY_}));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            fingers_.up(kMouse, cv.fromPixel({float(e.button.x) * mouseScaleX_, float(e.button.y) * mouseScaleY_}));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Fingers come in 0..1 of the window.
        Vec2 p = cv.fromPixel({e.tfinger.x * float(cv.pixelWidth), e.tfinger.y * float(cv.pixelHeight)});
        int id = int(e.tfinger.fingerId & 0x3fffffff);
        if (e.type == SDL_FINGERDOWN) fingers_.down(id, p);
        else if (e.type == SDL_FINGERMOTION) fingers_.move(id, p);
        else fingers_.up(id, p);
        break;
    }
    case SDL_KEYDOWN:
        if (!e.key.repeat && e.key.keysym.sym == SDLK_F11) {
            if (onFullscreenKey) onFullscreenKey();
        } else if (!e.key.repeat) {
            auto it = keyButtons_.find(e.key.keysym.sym);
            if (it != keyButtons_.end())
                if (SceneObject* o = findObject(it->second))
                    if (auto* b = o->get<Button>(); b && b->press() && audio_) audio_->playClip("click");
        }
        break;
    default:
        break;
    }
}

DriveKeys driveKeysOf(const std::function<bool(int)>& held) {
    auto k = [&](SDL_Scancode c) { return held(int(c)); };
    DriveKeys d;
    d.gas = (k(SDL_SCANCODE_UP) || k(SDL_SCANCODE_W)) ? 1.0f : 0.0f;
    d.brake = (k(SDL_SCANCODE_DOWN) || k(SDL_SCANCODE_S)) ? 1.0f : 0.0f;
    d.steer = float((k(SDL_SCANCODE_RIGHT) || k(SDL_SCANCODE_D)) ? 1 : 0) -
              float((k(SDL_SCANCODE_LEFT) || k(SDL_SCANCODE_A)) ? 1 : 0);
    d.handbrake = k(SDL_SCANCODE_SPACE);
    return d;
}

int scancodeNamed(std::string_view keyName) {
    if (keyName.empty()) return 0;
    return int(SDL_GetScancodeFromName(std::string(keyName).c_str()));
}

void InputSystem::pollKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    if (!k) return;
    const DriveKeys d = driveKeysOf([k](int c) { return k[c] != 0; });
    if (!(d == keys_)) {
        keys_ = d;
        if (onDriveKeys) onDriveKeys(d);
    }
    // Tilt: the accelerometer's sideways reading, or Q/E on a desktop.
    if (onTilt) {
        if (accel_) {
            float g[3] = {0, 0, 0};
            if (SDL_SensorGetData(accel_, g, 3) == 0) onTilt(std::clamp(g[0] / 9.81f, -1.0f, 1.0f));
        } else if (k[SDL_SCANCODE_Q] || k[SDL_SCANCODE_E]) {
            onTilt(float(k[SDL_SCANCODE_E] ? 1 : 0) - float(k[SDL_SCANCODE_Q] ? 1 : 0));
        }
    }
}

void InputSystem::input() {
    fingers_.newFrame(Runtime::exists() ? Runtime::current().frameCount() : 0);
    if (accel_) SDL_SensorUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    pollKeys();
    // Requests from the game to the device.
    if (Device::vibrationCount() != vibrations_) {
        vibrations_ = Device::vibrationCount();
        if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, 150);
    }
    int never = Device::screenNeverSleep() ? 1 : 0;
    if (never != screenSaver_) {
        screenSaver_ = never;
        if (never) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

}  // namespace ts::media
