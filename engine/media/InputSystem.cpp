/*
 * Turns SDL's events and device state into what the game reads: fingers, navigation, button
 * presses, driving controls and tilt. input() does a frame's work in a fixed order: it begins a
 * new finger frame, hands the queued events to handle(), reads the keyboard and tilt in
 * pollKeys(), lets the pads repeat, and last carries out the game's requests for vibration and
 * screen sleep. The mouse goes through the same finger tracker as touches. Driving values are
 * reported through callbacks, and only when they change.
 */
#include "engine/media/InputSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/media/AudioSystem.h"
#include "platform/Log.h"
#include "platform/Motion.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"

namespace ts::media {

InputSystem::InputSystem(ui::Interaction& ui, AudioSystem* audio) : ui_(ui), audio_(audio) {
    // Sensors and haptics are extras: if starting the three together fails, events alone are asked
    // for.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_SENSOR | SDL_INIT_HAPTIC) != 0)
        SDL_InitSubSystem(SDL_INIT_EVENTS);
    // Pads already plugged in arrive as added events, like those plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::warning(std::string("no gamepads: ") + SDL_GetError());
    pads_.onPress = [this](int b) {
        auto it = padButtons_.find(b);
        if (it != padButtons_.end()) pressBound(it->second);
    };
    pads_.onNavigate = [](Input::NavAction a) {
        if (Runtime::exists()) Input::navigate(a);
    };
    // Takes the first accelerometer. Once accel_ is set, pollKeys() reads tilt from it and no
    // longer from Q and E.
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accel_ = SDL_SensorOpen(i);
            break;
        }
    if (SDL_NumHaptics() > 0) {
        haptic_ = SDL_HapticOpen(0);
        // A device that cannot rumble is closed again, so a haptic_ that is set is ready for
        // SDL_HapticRumblePlay.
        if (haptic_ && SDL_HapticRumbleInit(haptic_) != 0) {
            SDL_HapticClose(haptic_);
            haptic_ = nullptr;
        }
    }
    // The touches are shared beyond this object, so they are emptied here and again in the
    // destructor to leave no contact behind.
    Touches::current().clear();
}

InputSystem::~InputSystem() {
    // The controllers are closed while their subsystem still runs.
    for (auto& [id, c] : controllers_) SDL_GameControllerClose(c);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (accel_) SDL_SensorClose(accel_);
    if (haptic_) SDL_HapticClose(haptic_);
    Touches::current().clear();
}

void InputSystem::setScreen(int w, int h, int windowW, int windowH) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
    // SDL gives the mouse in window units: with 2560 pixels across a window 1280 wide the scale is
    // 2, and x 100 becomes pixel 200. A window size of 0 falls back to 1, which avoids a division
    // by zero.
    mouseScaleX_ = windowW > 0 ? float(screenW_) / float(windowW) : 1.0f;
    mouseScaleY_ = windowH > 0 ? float(screenH_) / float(windowH) : 1.0f;
    if (Runtime::exists()) {
        Runtime::current().screenWidth = screenW_;
        Runtime::current().screenHeight = screenH_;
    }
    ui_.setCanvas(ui::Canvas::forScreen(screenW_, screenH_));
}

void InputSystem::clearKeyBindings() { keyButtons_.clear(); }

bool InputSystem::bindKey(std::string_view keyName, std::string button) {
    SDL_Keycode k = SDL_GetKeyFromName(std::string(keyName).c_str());
    if (k == SDLK_UNKNOWN) {
        Log::warning("no key is named \"" + std::string(keyName) + "\"; the button \"" + button + "\" stays unbound");
        return false;
    }
    // Keyed by keycode, so the binding follows the keyboard layout. A second binding of a key
    // replaces the first, while bindPadButton() below adds to a list.
    keyButtons_[int(k)] = std::move(button);
    return true;
}

bool InputSystem::bindPadButton(std::string_view name, std::string button) {
    const int b = padButtonNamed(name);
    if (b < 0) {
        Log::warning("no gamepad button is named \"" + std::string(name) + "\"; the button \"" + button +
                     "\" stays unbound");
        return false;
    }
    padButtons_[b].push_back(std::move(button));
    return true;
}

// Tries the names in the order they were bound and stops at the first button whose press()
// accepts, so one pad button can serve several on-screen buttons. Names with no object or no
// Button are passed over.
void InputSystem::pressBound(const std::vector<std::string>& buttons) {
    for (const std::string& name : buttons)
        if (SceneObject* o = findObject(name))
            if (auto* b = o->get<Button>(); b && b->press()) {
                if (audio_) audio_->playClip("click");
                return;
            }
}

void InputSystem::openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;  // a joystick SDL has no layout for
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        Log::warning(std::string("cannot open gamepad: ") + SDL_GetError());
        return;
    }
    // The device index is good only for opening; later events carry the instance id, so the
    // controller is stored under that.
    const int id = int(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)));
    if (controllers_.count(id)) {
        SDL_GameControllerClose(c);  // SDL counts opens; one is kept
        return;
    }
    controllers_[id] = c;
    const char* name = SDL_GameControllerName(c);
    Log::info(std::string("gamepad connected: ") + (name ? name : "unnamed"));
}

void InputSystem::closePad(int id) {
    // Comes before the lookup, so the pad's state goes even if no controller was opened under this
    // id.
    pads_.remove(id);  // whatever it held is let go
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    Log::info("gamepad disconnected");
}

void InputSystem::objectDestroyed(SceneObject& obj) { fingers_.forget(obj); }

// After the pads are cleared, a button still held down counts again only once it is released and
// pressed anew, and a stick reads 0 until its next motion event.
void InputSystem::setFocused(bool focused) {
    focused_ = focused;
    if (!focused) {
        fingers_.liftAll();  // their lifts go to whatever has the focus now
        pads_.clear();       // so do the pads' releases
    }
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
        // SDL can send both events for one resize, so onResize has to cope with the same size
        // twice. The sizes are in window units, not pixels.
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
        // SDL also reports touches as mouse events under SDL_TOUCH_MOUSEID. They are ignored here
        // and in the two cases below, as the same touch arrives as a finger event and would count
        // twice.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            fingers_.down(kMouse, cv.fromPixel({float(e.button.x) * mouseScaleX_, float(e.button.y) * mouseScaleY_}));
        break;
    case SDL_MOUSEMOTION:
        // Motion counts only while the button is held; hovering is not tracked.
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
        // Folds SDL's 64-bit finger id into an int that is not negative.
        int id = int(e.tfinger.fingerId & 0x3fffffff);
        if (e.type == SDL_FINGERDOWN) fingers_.down(id, p);
        else if (e.type == SDL_FINGERMOTION) fingers_.move(id, p);
        else fingers_.up(id, p);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        openPad(e.cdevice.which);  // a device index
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closePad(e.cdevice.which);  // an instance id
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        pads_.button(int(e.cbutton.which), e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    case SDL_CONTROLLERAXISMOTION:
        // SDL's range is lopsided: -32768 / 32767 falls just below -1, and the max brings it back.
        pads_.axis(int(e.caxis.which), e.caxis.axis, std::max(-1.0f, float(e.caxis.value) / 32767.0f));
        break;
    // The order decides who gets a key: a rebinding capture takes it whole, then navigation sees
    // it, then F11 or the key's bound button. Navigation does not use the key up, so one press can
    // both move the focus and press a bound button.
    case SDL_KEYDOWN:
        // A key caught for rebinding does nothing else.
        if (!e.key.repeat && Runtime::exists() &&
            Runtime::current().captureKeyDown(keyNameOf(int(e.key.keysym.scancode))))
            break;
        // Menu focus: a held arrow repeats as the keyboard repeats it, Enter presses once.
        if (Input::NavAction nav; navigationKey(int(e.key.keysym.scancode), nav) &&
                                  (!e.key.repeat || nav != Input::NavAction::Press) && Runtime::exists())
            Input::navigate(nav);
        // Tested ahead of the bindings, so a button bound to F11 is not pressed by it.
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

// Reads SDL's key table, which is brought up to date as events are pumped, so it has to run after
// the event loop in input().
void InputSystem::pollKeys() {
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    if (!k) return;
    const DriveKeys d = driveKeysOf([k](int c) { return k[c] != 0; }, driveCodes_);
    if (!(d == keys_)) {
        keys_ = d;
        if (onDriveKeys) onDriveKeys(d);
    }
    // Tilt: the accelerometer, or on a desktop Q/E turning a pretend device left or right.
    if (accel_) {
        float g[3] = {0, 0, 0};
        if (SDL_SensorGetData(accel_, g, 3) == 0)
            Motion::setReading(screenAxes({g[0], g[1], g[2]}, int(SDL_GetDisplayOrientation(0))));
    } else if (const int t = (k[SDL_SCANCODE_E] ? 1 : 0) - (k[SDL_SCANCODE_Q] ? 1 : 0); t != tiltKeys_) {
        // Sent only when the direction changes: E gives 25, Q gives -25, and both or neither give
        // 0.
        tiltKeys_ = t;
        Motion::setReading(tiltedReading(25.0f * float(t)));
    }
}

// Turns a reading from the device's axes to the screen's. At rest the axis pointing up reads about
// +9.8: with the right edge up, {9.8, 0, 0} becomes 9.8 along y, the screen's up. An unknown
// orientation is treated as landscape.
Vec3 screenAxes(Vec3 d, int orientation) {
    switch (orientation) {
    case SDL_ORIENTATION_PORTRAIT: return d;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: return {-d.x, -d.y, d.z};
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return {d.y, -d.x, d.z};  // its left edge up
    default: return {-d.y, d.x, d.z};  // landscape: the device's right edge up
    }
}


void InputSystem::input() {
    fingers_.newFrame(Runtime::exists() ? Runtime::current().frameCount() : 0);
    if (accel_) SDL_SensorUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    pollKeys();
    // Unscaled time, so a held direction goes on repeating when game time is slowed or stopped. It
    // follows the events, so a direction let go in this frame does not repeat.
    pads_.tick(Runtime::exists() ? Runtime::current().unscaledDeltaTime() : 0);
    if (const DriveKeys d = pads_.drive(); !(d == padDrive_)) {
        padDrive_ = d;
        if (onPadDrive) onPadDrive(d);
    }
    // Requests from the game to the device.
    if (Device::vibrationCount() != vibrations_) {
        // Takes over the whole count, so several requests since the last frame give one buzz.
        vibrations_ = Device::vibrationCount();
        if (haptic_) SDL_HapticRumblePlay(haptic_, 0.6f, 150);
        for (auto& [id, c] : controllers_) SDL_GameControllerRumble(c, 0x9000, 0xc000, 200);  // those without motors say no
    }
    int never = Device::screenNeverSleep() ? 1 : 0;
    // Remembers what was last applied, so SDL is called only on a change.
    if (never != screenSaver_) {
        screenSaver_ = never;
        if (never) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
}

}  // namespace ts::media
