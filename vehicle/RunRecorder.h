#pragma once
// Records the run being driven, or plays a recorded one, at the point where every way of
// driving (fingers, keys, pads, scripts, the built-in driver) has become the controls'
// inputs: each frame, just before its physics steps, the controls are put on the record's
// grid and noted, or set from the record; presses and list choices are noted as they
// reach the game, or made again in the same frame and phase. While a run plays, the live
// presses and choices are held back (except on `passThrough`) and live fingers on the
// handbrake count for nothing.
#include <functional>
#include <memory>

#include "engine/core/PressTap.h"
#include "engine/core/Runtime.h"
#include "vehicle/RunRecord.h"

namespace ts {

class RunRecorder : public System, public PressTap {
public:
    explicit RunRecorder(Runtime& rt);
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // A new record from the next frame on (the one so far is dropped).
    void startRecording(int level, int vehicle, int scheme);
    // Plays `record` from the next frame on.
    void startPlaying(std::shared_ptr<const RunRecord> record);
    void stop();
    bool recording() const { return mode_ == Mode::Recording; }
    bool playing() const { return mode_ == Mode::Playing; }

    // The record being made (or the one last made).
    RunRecord& record() { return rec_; }
    const RunRecord& record() const { return rec_; }
    // Playing: what the next frame must last, and how far the record has played.
    double nextFrameTime() const;
    size_t framesPlayed() const { return played_; }
    bool finished() const;
    // Game time since the run being recorded or played started.
    double runSeconds() const;

    // Presses on buttons inside this object go through while a run plays (a viewer's own).
    SceneObject* passThrough = nullptr;
    // Told of each live press held back while a run plays (a viewer closes on the back key's).
    std::function<void(Button&)> heldBack;

    void beforePhysics() override;
    void afterUpdate() override;
    void frameEnd() override;
    bool pressing(Button& button) override;
    bool choosing(Dropdown& list, int value) override;

private:
    enum class Mode { Off, Recording, Playing };
    void fire(bool late);
    void note(RunRecord::EventKind kind, const SceneObject& target, int value);
    void notePose();
    uint32_t eventFrame() const;

    Runtime& rt_;
    Mode mode_ = Mode::Off;
    RunRecord rec_;
    std::shared_ptr<const RunRecord> play_;
    size_t played_ = 0;
    size_t nextEvent_ = 0;
    bool late_ = false;     // between this frame's physics and its end
    bool firing_ = false;   // a recorded press or choice is being made again
    bool warned_ = false;
    double start_ = 0;      // game time the run started at
    double nextPose_ = 0;
    float lastYaw_ = 0;
};

}  // namespace ts
