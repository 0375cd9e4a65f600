#pragma once
// The runtime: owns the scene objects, the clock, the delayed calls and routines,
// the scenes and the engine services, and runs frames in the contract order.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/DeviceConfig.h"
#include "platform/CallKey.h"
#include "platform/Engine.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

namespace ts {

class Component;
class PreferenceStore;

// A part of the engine that takes a turn in each frame (physics, tweens, renderer, input).
class System {
public:
    virtual ~System() = default;
    virtual void input() {}                        // step 1
    virtual void beforePhysics() {}                // step 4, before this frame's physics steps (even none)
    virtual void fixedStep(double /*dt*/) {}       // step 4, once per physics step
    virtual void afterUpdate() {}                  // step 5, after the components' update
    virtual void render() {}                       // step 8 (not in frames run without drawing)
    virtual void frameEnd() {}                     // step 9, before the end of frame, every frame
    // End of frame, before the disable hooks of the objects that go now (in the order they
    // were made): a system may take them all out of its books in one pass.
    virtual void objectsLeaving(const std::vector<SceneObject*>& /*objs*/) {}
    virtual void objectDestroyed(SceneObject&) {}  // end of frame, before it is freed
    // Every object that goes at this end of frame, at once (by default one by one).
    virtual void objectsDestroyed(const std::vector<SceneObject*>& objs) {
        for (SceneObject* o : objs) objectDestroyed(*o);
    }
    virtual void sceneLoaded() {}                  // after a scene was built and woken
};

class Runtime {
public:
    explicit Runtime(DeviceConfig device = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool exists();

    // Scenes.
    using SceneBuilder = std::function<void()>;
    void registerScene(int buildIndex, std::string name, SceneBuilder build);
    int sceneIndexOf(std::string_view name) const;  // -1 when unknown
    bool hasScene(int buildIndex) const;
    int currentScene() const { return scene_; }
    std::string currentSceneName() const;
    // Replaces the loaded scene at once (start-up and tests): builds it and wakes it.
    void loadSceneNow(int buildIndex);
    void requestLoad(int buildIndex, bool background);
    bool loadPending() const { return pendingLoad_ >= 0; }
    std::shared_ptr<LoadOperation> pendingOperation() const { return pendingOp_; }

    // One frame of `realDt` seconds in the contract order; with a pace set, the frames the
    // pace gives instead.
    void frame(double realDt);
    // A replay's pace: for a frame of `realDt` real seconds, the frame times to run, only
    // the last of them drawn; none: the game holds, and the frame takes only input, the
    // main-thread queue, drawing and the end of frame.
    std::function<void(double realDt, std::vector<double>& frames)> pace;

    void addSystem(System* s);
    void removeSystem(System* s);

    // Clock.
    double time() const { return time_; }
    double deltaTime() const { return dt_; }
    double unscaledDeltaTime() const { return unscaledDt_; }
    double realTime() const { return realTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    uint64_t frameCount() const { return frame_; }
    // Scaled time owed to the physics, short of a whole step; a replay starts from the
    // recorded one, so its steps fall in the same frames.
    double physicsDebt() const { return physicsDebt_; }
    void setPhysicsDebt(double debt) { physicsDebt_ = debt; }

    // Objects.
    SceneObject& create(std::string name, SceneObject* parent);
    void destroy(SceneObject& obj);
    // Removes one component at the end of the frame (see ts::destroy(Component&)).
    void destroyComponent(Component& c);
    const std::vector<SceneObject*>& objects() const { return list_; }
    SceneObject* find(std::string_view nameOrPath) const;
    SceneObject* findTagged(std::string_view tag) const;
    std::vector<SceneObject*> findAllTagged(std::string_view tag) const;
    size_t objectCount() const { return list_.size(); }

    // Watched objects: an engine system (the physics world) hears of every object whose
    // world pose or layer changed since it last took the list, without looking at the
    // others. Watches count; an object is on the list at most once.
    void watch(SceneObject& obj, bool on);
    // Hands over the changed watched objects (in the order they changed) and starts a
    // new list. Every object handed over has its world pose brought up to date.
    void takeChanged(std::vector<SceneObject*>& out);

    // Services.
    void post(std::function<void()> action);
    PreferenceStore& prefs();
    void setPrefs(std::unique_ptr<PreferenceStore> store);
    // Puts `store` in place and hands back the one it replaces.
    std::unique_ptr<PreferenceStore> swapPrefs(std::unique_ptr<PreferenceStore> store);
    bool audioPaused = false;
    std::map<std::string, float, std::less<>> audioGroupVolumes;  // Audio::groupVolume
    bool multiTouch = false;
    std::vector<Input::NavAction> navigation;  // Input::navigation, cleared at the end of each frame
    Vec3 motion{0.0f};                         // Motion::reading, once motionReadings > 0
    uint64_t motionReadings = 0;
    bool keyCapture = false;                   // Input::captureKey
    std::string capturedKey;
    // A key that went down, by its SDL name: true when a capture took it (nothing else
    // may act on it then).
    bool captureKeyDown(std::string_view name);
    // Pixel size of the screen the interface is laid out on: the window, or headless
    // rendering (screenshots).
    int screenWidth = 1280, screenHeight = 720;
    bool screenNeverSleep = false;
    int vibrations = 0;
    bool quitRequested = false;
    bool focused = true;  // Application::focused: set by the window, or a script
    struct UrlRequest { std::string url; bool refused; };
    std::vector<UrlRequest> urls;
    std::function<void(const std::string&)> urlOpener;  // set by the windowed runner
    DeviceConfig device;
    int totalMemoryMB() const;
    bool networkReachable() const;

    // Called by SceneObject and Component.
    void objectActivationChanged(SceneObject& obj);
    void objectChanged(SceneObject& obj) {
        obj.changeQueued_ = true;
        changed_.push_back(&obj);
    }
    void objectRenamed(SceneObject& obj, const std::string& oldName);
    void componentAttached(Component& c);
    void componentEnabledChanged(Component& c);
    void scheduleCall(Component& c, CallKey key, std::function<void()> fn, double seconds);
    void cancelCalls(Component& c, const CallKey* key);
    bool hasCall(const Component& c, const CallKey& key) const;
    void startRoutine(Component& c, Routine r);
    void stopRoutines(Component& c);

private:
    struct DelayedCall {
        Component* owner;
        CallKey key;
        std::function<void()> fn;
        double due;
        uint64_t seq;
        bool dead = false;
    };
    struct RoutineRec {
        Component* owner;
        Routine::Handle handle;
        uint64_t seq;
        bool dead = false;
    };

    void step(double realDt, bool draw);
    void hold(double realDt);
    void runQueue();
    void wakeAndEnable(SceneObject& obj);
    void queueStart(Component& c);
    void disableObject(SceneObject& obj);
    void collectActivation(SceneObject& obj, bool parentActive, std::vector<SceneObject*>& on,
                           std::vector<SceneObject*>& off);
    void runStarts();
    void runUpdates(bool late);
    void runDelayedCalls();
    void runRoutines();
    void resume(RoutineRec& r);
    void endOfFrame();
    void removeDestroyed();
    void removeDestroyedComponents();
    void buildScene(int buildIndex);
    void rebuildLive();
    void forgetHooked();
    void compactSchedules();

    struct SceneEntry { int index; std::string name; SceneBuilder build; };
    std::vector<SceneEntry> scenes_;
    int scene_ = -1;
    int pendingLoad_ = -1;
    bool pendingBackground_ = false;
    uint64_t pendingFrame_ = 0;
    std::shared_ptr<LoadOperation> pendingOp_;

    std::vector<std::unique_ptr<SceneObject>> owned_;
    std::vector<SceneObject*> list_;
    // The objects of each name in creation order (the order of list_), for find. Objects
    // join it at the first find after their creation (ids up to indexedUpTo_ are in).
    struct NameList {
        std::vector<SceneObject*> objects;
        uint64_t pruned = 0;  // the removal pass that last pruned it
    };
    mutable std::unordered_map<std::string, NameList> byName_;
    uint64_t removals_ = 0;
    mutable uint64_t indexedUpTo_ = 0;
    void indexNew() const;
    mutable size_t slashNames_ = 0;  // objects whose own name holds a '/': paths are looked up the long way
    void indexName(SceneObject& obj) const;
    uint64_t nextId_ = 1;
    int building_ = 0;           // > 0 while a scene is built: wakes wait for the end
    bool anyDestroyed_ = false;
    size_t marked_ = 0;          // objects marked since the last removal (some may be gone already)
    std::vector<Component*> dyingComponents_;  // marked by destroyComponent
    bool liveDirty_ = true;
    uint64_t attachSeq_ = 0;
    // Components with an update or late-update hook, in object order (object id, then
    // order of attaching), and of those the ones on live objects: what the loops visit.
    std::vector<Component*> hooked_;
    std::vector<Component*> liveUpdate_, liveLate_;
    std::vector<Component*> startQueue_;
    std::vector<SceneObject*> changed_;  // watched objects moved or re-layered

    std::vector<DelayedCall> calls_;
    std::vector<RoutineRec> routines_;
    uint64_t seq_ = 0;
    bool inRoutine_ = false;
    // What objectActivationChanged collects, one pair of lists per depth of nested calls.
    struct ActivationLists {
        std::vector<SceneObject*> on, off;
    };
    std::vector<std::unique_ptr<ActivationLists>> activationLists_;
    size_t activationDepth_ = 0;

    std::vector<System*> systems_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;

    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<double> paced_;

    double time_ = 0, dt_ = 0, unscaledDt_ = 0, realTime_ = 0, physicsDebt_ = 0;
    float timeScale_ = 1;
    uint64_t frame_ = 0;
};

}  // namespace ts
