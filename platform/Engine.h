#pragma once
// Engine services the game reaches: time, scenes, the main-thread queue, audio
// listener, input flags, device facts and calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

namespace Time {
double time();             // scaled game time, seconds
double deltaTime();        // this frame's duration times the time scale
double unscaledDeltaTime();
double realTime();         // unscaled seconds since the run started
float timeScale();
// Values below zero and non-finite values are ignored.
void setTimeScale(float scale);
uint64_t frameCount();
constexpr double fixedStep = 0.02;
}  // namespace Time

// Progress of a background scene load.
struct LoadOperation {
    int buildIndex = -1;
    float progress = 0;
    bool done = false;
    bool replaced = false;  // a later request took its place
};

namespace Scenes {
int current();  // build index of the loaded scene
std::string currentName();
// Plain load: replaces the scene at the end of this frame.
void load(int buildIndex);
void load(std::string_view name);
// Background load: replaces the scene at the end of the frame after the request.
std::shared_ptr<LoadOperation> loadInBackground(int buildIndex);
std::shared_ptr<LoadOperation> loadInBackground(std::string_view name);
bool loadPending();
}  // namespace Scenes

// Hands an action to the main thread; it runs at the next frame. Thread-safe.
void postToMainThread(std::function<void()> action);

namespace Audio {
void setListenerPaused(bool paused);
bool listenerPaused();
// The volume of a group of sounds (AudioSource::group), 0..1, 1 until set. Values outside
// 0..1 are clamped; non-finite ones are ignored.
void setGroupVolume(std::string_view group, float volume);
float groupVolume(std::string_view group);
}  // namespace Audio

namespace Input {
void setMultiTouch(bool on);
bool multiTouch();

// Moves of a menu focus: a gamepad's d-pad or left stick, A (press) and B (back), or
// whatever else posts them. B also presses the bound back button ("OnBackPressed"), as
// Esc does; `Back` here is for a focus ring that must know (to drop a capture, say).
enum class NavAction { Up, Down, Left, Right, Press, Back };
void navigate(NavAction action);
// The moves posted since the last frame ended, oldest first: during this frame's input
// step or between frames (scripts). A focus ring reads them in its update.
const std::vector<NavAction>& navigation();

// Key capture, for rebinding: while on, the next key to go down does nothing else (no
// button, no driving, no focus move); its SDL name is kept for takeCapturedKey(), and
// the capture ends.
void captureKey(bool on);
bool capturingKey();
// The captured key's name, once ("" when none was caught).
std::string takeCapturedKey();
}  // namespace Input

// The application's life: whether the player is with it.
namespace Application {
// False while the window has lost focus, is minimised, or the app is in the background.
bool focused();
}  // namespace Application

namespace Device {
int totalMemoryMB();
bool networkReachable();
bool developmentBuild();
void vibrate();
int vibrationCount();
void setScreenNeverSleep(bool on);
bool screenNeverSleep();
// Asks the platform to open a web address. Only http and https addresses are passed on.
void openUrl(std::string_view url);
// Ends the run after the current frame.
void quit();
bool quitRequested();
}  // namespace Device

}  // namespace ts
