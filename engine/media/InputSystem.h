#pragma once
// Devices to the game, at step 1 of each frame: window events, mouse and touch as
// pointers on the interface, keys and gamepad buttons as presses of the on-screen
// buttons bound to them, gamepads (plugged in and out at any time) for driving and
// menu navigation, the accelerometer (or a keyboard stand-in), haptics and rumble, and
// the screen-sleep switch.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/media/Gamepads.h"
#include "engine/media/KeyNames.h"
#include "engine/render/UiLayout.h"

union SDL_Event;
struct _SDL_Sensor;
struct _SDL_Haptic;
struct _SDL_GameController;

namespace ts::media {

class AudioSystem;

// An accelerometer reading in the device's own axes (x to its right edge, y to its top,
// as held upright in portrait) turned into the screen's axes for an SDL display
// orientation (SDL_DisplayOrientation); an unknown one counts as landscape, which the game
// is played in.
Vec3 screenAxes(Vec3 device, int orientation);

class InputSystem : public System {
public:
    InputSystem(ui::Interaction& ui, AudioSystem* audio);
    ~InputSystem() override;

    void input() override;
    void objectDestroyed(SceneObject& obj) override;
    // One event (also for tests, with events made by hand).
    void handle(const SDL_Event& e);
    // The screen size the pointer maps onto, in drawable pixels; with the window's size in
    // desktop units where they differ (a HiDPI screen), mouse positions are scaled to pixels.
    void setScreen(int pixelWidth, int pixelHeight, int windowWidth = 0, int windowHeight = 0);
    // A key that presses the on-screen button of that object name, when it is active and
    // interactable, as a tap would. Keys by their names ("Escape", "G"); false, with a
    // warning, for a name no key has. Binding a key again replaces its button.
    bool bindKey(std::string_view keyName, std::string button);
    void clearKeyBindings();
    // The keys that drive (arrows or WASD and space until set).
    void setDriveKeys(const DriveKeyCodes& codes) { driveCodes_ = codes; }
    // The same for a gamepad button by SDL's name ("start", "y"). A pad button may press
    // one of several buttons: the first of them that is active and interactable.
    bool bindPadButton(std::string_view padButtonName, std::string button);
    void clearPadBindings() { padButtons_.clear(); }

    std::function<void(int, int)> onResize;             // new drawable size
    std::function<void()> onMoved;                      // the window moved on the desktop
    std::function<void()> onFullscreenKey;              // F11
    std::function<void()> onDeviceReset;                // the GPU's objects were lost (SDL_RENDER_DEVICE_RESET)
    std::function<void(const DriveKeys&)> onDriveKeys;  // when the driving keys change
    std::function<void(const DriveKeys&)> onPadDrive;   // when the gamepads' driving changes

    bool focused() const { return focused_; }
    const Gamepads& gamepads() const { return pads_; }

private:
    void pollKeys();
    void openPad(int deviceIndex);
    void closePad(int instanceId);
    void pressBound(const std::vector<std::string>& buttons);
    // Focus lost or the app in the background (false), or back: sound and the runtime follow.
    void setFocused(bool focused);

    ui::Interaction& ui_;
    ui::Fingers fingers_{ui_};
    AudioSystem* audio_;
    int screenW_ = 1280, screenH_ = 720;
    float mouseScaleX_ = 1, mouseScaleY_ = 1;  // drawable pixels per window unit
    bool focused_ = true;
    static constexpr int kMouse = -2;  // the mouse's finger id
    DriveKeys keys_;
    _SDL_Sensor* accel_ = nullptr;
    _SDL_Haptic* haptic_ = nullptr;
    int vibrations_ = 0;
    int tiltKeys_ = 0;  // -1 Q, +1 E, 0 neither: the tilt the keys last gave
    int screenSaver_ = -1;
    std::map<int, std::string> keyButtons_;  // key code to button name
    DriveKeyCodes driveCodes_;
    Gamepads pads_;
    DriveKeys padDrive_;
    std::map<int, _SDL_GameController*> controllers_;       // by instance id
    std::map<int, std::vector<std::string>> padButtons_;  // pad button to button names
};

}  // namespace ts::media
