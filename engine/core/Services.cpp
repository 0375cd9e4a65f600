// The free functions of platform/ that forward to the current runtime.
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/store/PreferenceStore.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Motion.h"
#include "platform/Prefs.h"

namespace ts {

namespace {
// Looked up again on each call, so no function here keeps a reference to a runtime that has since
// been replaced.
Runtime& rt() { return Runtime::current(); }
}  // namespace

SceneObject& createObject(std::string name, SceneObject* parent) { return rt().create(std::move(name), parent); }
void destroy(SceneObject& obj) { rt().destroy(obj); }
SceneObject* findObject(std::string_view name) { return rt().find(name); }
SceneObject* findWithTag(std::string_view tag) { return rt().findTagged(tag); }
std::vector<SceneObject*> findAllWithTag(std::string_view tag) { return rt().findAllTagged(tag); }
// This is the runtime's own list, not a copy like the one findAllWithTag returns, so a loop that
// creates objects should copy it first.
const std::vector<SceneObject*>& allObjects() { return rt().objects(); }

namespace Time {
double time() { return rt().time(); }
double deltaTime() { return rt().deltaTime(); }
double unscaledDeltaTime() { return rt().unscaledDeltaTime(); }
double realTime() { return rt().realTime(); }
float timeScale() { return rt().timeScale(); }
void setTimeScale(float s) { rt().setTimeScale(s); }
uint64_t frameCount() { return rt().frameCount(); }
}  // namespace Time

namespace Scenes {
int current() { return rt().currentScene(); }
std::string currentName() { return rt().currentSceneName(); }
void load(int buildIndex) { rt().requestLoad(buildIndex, false); }
// An unknown name is logged and requests nothing, so a load that is already pending stays as it
// was.
void load(std::string_view name) {
    int i = rt().sceneIndexOf(name);
    if (i < 0) {
        Log::error("no scene named " + std::string(name));
        return;
    }
    rt().requestLoad(i, false);
}
std::shared_ptr<LoadOperation> loadInBackground(int buildIndex) {
    rt().requestLoad(buildIndex, true);
    // requestLoad returns nothing, so the operation is read back from the runtime straight after
    // the request.
    return rt().pendingOperation();
}
std::shared_ptr<LoadOperation> loadInBackground(std::string_view name) {
    int i = rt().sceneIndexOf(name);
    if (i < 0) {
        Log::error("no scene named " + std::string(name));
        // Callers must check for null here: an unknown name starts no load and so has no operation
        // to follow.
        return nullptr;
    }
    return loadInBackground(i);
}
bool loadPending() { return rt().loadPending(); }
}  // namespace Scenes

void postToMainThread(std::function<void()> action) { rt().post(std::move(action)); }

namespace Audio {
void setListenerPaused(bool paused) { rt().audioPaused = paused; }
bool listenerPaused() { return rt().audioPaused; }
void setGroupVolume(std::string_view group, float volume) {
    // NaN has to be stopped here because std::clamp would let it through: both of its comparisons
    // are false.
    if (!std::isfinite(volume)) return;
    auto& v = rt().audioGroupVolumes;
    // The map's transparent comparison finds the group without building a string; only a group's
    // first set copies the name.
    auto it = v.find(group);
    if (it == v.end()) it = v.emplace(std::string(group), 1.0f).first;
    // A volume of 1.7 is stored as 1 and -0.2 as 0.
    it->second = std::clamp(volume, 0.0f, 1.0f);
}
float groupVolume(std::string_view group) {
    const auto& v = rt().audioGroupVolumes;
    auto it = v.find(group);
    // A group that was never set reads as full volume, and reading it adds no entry.
    return it == v.end() ? 1.0f : it->second;
}
}  // namespace Audio

namespace Input {
void setMultiTouch(bool on) { rt().multiTouch = on; }
bool multiTouch() { return rt().multiTouch; }
void navigate(NavAction action) { rt().navigation.push_back(action); }
const std::vector<NavAction>& navigation() { return rt().navigation; }
void captureKey(bool on) {
    rt().keyCapture = on;
    // Starting a capture drops the key left from an earlier one; ending it keeps the key, so it
    // can still be taken afterwards.
    if (on) rt().capturedKey.clear();
}
bool capturingKey() { return rt().keyCapture; }
// Taking the key leaves an empty string behind, so the same press is not handed out twice.
std::string takeCapturedKey() { return std::exchange(rt().capturedKey, {}); }
}  // namespace Input

namespace Motion {
bool hasReading() { return rt().motionReadings > 0; }
Vec3 reading() { return rt().motion; }
uint64_t readings() { return rt().motionReadings; }
void setReading(Vec3 a) {
    // One bad axis drops the whole reading, so the last good one and its count stand.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z)) return;
    rt().motion = a;
    // The count rises even when the values repeat, so a caller can tell a new reading from an old
    // one.
    ++rt().motionReadings;
}
}  // namespace Motion

namespace Application {
bool focused() { return rt().focused; }
}  // namespace Application

namespace Device {
int totalMemoryMB() { return rt().totalMemoryMB(); }
bool networkReachable() { return rt().networkReachable(); }
bool developmentBuild() { return rt().device.developmentBuild; }
void vibrate() { ++rt().vibrations; }
int vibrationCount() { return rt().vibrations; }
void setScreenNeverSleep(bool on) { rt().screenNeverSleep = on; }
bool screenNeverSleep() { return rt().screenNeverSleep; }
void openUrl(std::string_view url) {
    std::string u(url);
    bool ok = u.rfind("https://", 0) == 0 || u.rfind("http://", 0) == 0;
    // Spaces, control characters and DEL refuse the address wherever they stand. The unsigned cast
    // keeps UTF-8 bytes above 0x7f from counting as negative, and so as control characters, where
    // char is signed.
    for (char ch : u)
        if (static_cast<unsigned char>(ch) <= ' ' || ch == 0x7f) ok = false;
    // Recorded before the refusal returns, so the list holds refused addresses too, marked by the
    // flag.
    rt().urls.push_back({u, !ok});
    if (!ok) {
        Log::warning("refused to open address \"" + u + "\": only http and https addresses are opened");
        return;
    }
    // Without an opener the request is only recorded.
    if (rt().urlOpener) rt().urlOpener(u);
}
// Only raises a flag: the caller carries on after this returns.
void quit() { rt().quitRequested = true; }
bool quitRequested() { return rt().quitRequested; }
}  // namespace Device

namespace Prefs {
// The store is fetched on each call, so one put in by swapPrefs serves the very next read or
// write.
bool hasKey(std::string_view key) { return rt().prefs().hasKey(key); }
int32_t getInt(std::string_view key, int32_t fallback) { return rt().prefs().getInt(key, fallback); }
void setInt(std::string_view key, int32_t value) { rt().prefs().setInt(key, value); }
std::string getString(std::string_view key) { return rt().prefs().getString(key); }
void setString(std::string_view key, std::string_view value) { rt().prefs().setString(key, value); }
// The callback is handed no store, so its writes must find it themselves, as setInt and setString
// do.
void transaction(const std::function<void()>& writes) { rt().prefs().transaction(writes); }
}  // namespace Prefs

}  // namespace ts
