/*
 * Turns a driven run into per-frame controls, events and poses, and feeds such a record back into
 * the same inputs. beforePhysics() notes or sets the controls, pressing() and choosing() note or
 * hold back live actions, and afterUpdate() samples the pose or replays the frame's later events.
 * The flag late_ splits each frame into a part before physics and a part after it, so an event
 * comes back in the part it was made in. During replay played_ moves on at the end of
 * afterUpdate(), so both parts of a frame use one index.
 */
#include "vehicle/RunRecorder.h"

#include <cmath>

#include "platform/Log.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts {

namespace {
// Used in both modes, so recorded and replayed driving go through the same rounding. The on/off
// inputs lose nothing when noted and are not handled here.
void setAnalogue(OnScreenControls::State& in, const RunRecord::Controls& c) {
    in.gas = RunRecord::fromUnit(c.gas);
    in.brake = RunRecord::fromUnit(c.brake);
    in.wheelAngle = RunRecord::fromWheel(c.wheel);
    in.tilt = RunRecord::fromUnit(c.tilt);
    in.joystickX = RunRecord::fromUnit(c.joystick);
    in.buttonSteer = RunRecord::fromUnit(c.buttonSteer);
}
}  // namespace

RunRecorder::RunRecorder(Runtime& rt) : rt_(rt) {
    rt_.addSystem(this);
    PressTap::set(this);
}

RunRecorder::~RunRecorder() {
    stop();
    // A recorder created later may have taken over the tap, and its registration must survive this
    // one's end.
    if (PressTap::current() == this) PressTap::set(nullptr);
    rt_.removeSystem(this);
}

void RunRecorder::startRecording(int level, int vehicle, int scheme) {
    stop();
    rec_ = RunRecord{};
    rec_.level = level;
    rec_.vehicle = vehicle;
    rec_.scheme = scheme;
    // startPlaying() hands this value back to the runtime, so the replay starts with the same
    // physics debt as the recording.
    rec_.physicsDebt = rt_.physicsDebt();
    // Room for ten minutes of driving from the start: a list that doubles mid-run copies
    // every frame so far within one frame. The pages are only touched as frames come.
    constexpr size_t kFrames = 10 * 60 * 60;
    rec_.frameTimes.reserve(kFrames);
    rec_.controls.reserve(kFrames);
    rec_.track.reserve(size_t(10 * 60 / RunRecord::kPoseEvery));
    mode_ = Mode::Recording;
    start_ = rt_.time();
    nextPose_ = 0;
    late_ = false;
}

void RunRecorder::startPlaying(std::shared_ptr<const RunRecord> record) {
    // Runs even for a null record: the recorder then ends up off, with finished() true and the
    // controls no longer marked as replayed.
    stop();
    play_ = std::move(record);
    if (!play_) return;
    mode_ = Mode::Playing;
    rt_.setPhysicsDebt(play_->physicsDebt);
    played_ = nextEvent_ = 0;
    start_ = rt_.time();
    late_ = false;
    warned_ = false;
    OnScreenControls::replayed = true;
}

void RunRecorder::stop() {
    if (mode_ == Mode::Playing) OnScreenControls::replayed = false;
    mode_ = Mode::Off;
}

double RunRecorder::nextFrameTime() const {
    if (!play_ || play_->frames() == 0) return 1.0 / 60.0;
    // Once all frames have played, the last frame's time is repeated instead of reading past the
    // end.
    return play_->frameTimes[std::min(played_, play_->frames() - 1)];
}

bool RunRecorder::finished() const { return !play_ || played_ >= play_->frames(); }

double RunRecorder::runSeconds() const { return rt_.time() - start_; }

uint32_t RunRecorder::eventFrame() const {
    // Before the physics the press belongs to the frame about to be noted, after it to the
    // frame just noted.
    size_t n = rec_.frames();
    return uint32_t(late_ && n > 0 ? n - 1 : n);
}

void RunRecorder::fire(bool late) {
    const RunRecord& r = *play_;
    // The cursor stops at the first event of another frame or phase, so the list has to be ordered
    // by frame, with a frame's early events before its late ones.
    while (nextEvent_ < r.events.size() && r.events[nextEvent_].frame == played_ && r.events[nextEvent_].late == late) {
        const RunRecord::Event& e = r.events[nextEvent_++];
        SceneObject* o = rt_.find(r.targets[e.target]);
        // Lets the replay's own action through pressing() and choosing(), which refuse live ones
        // meanwhile. It must be cleared right after the action.
        firing_ = true;
        bool done = false;
        if (e.kind == RunRecord::EventKind::Press) {
            if (auto* b = o ? o->get<Button>() : nullptr) done = b->press();
        } else if (auto* d = o ? o->get<Dropdown>() : nullptr) {
            d->setValue(e.value);
            done = d->value() == e.value;
        }
        firing_ = false;
        if (!done && !warned_) {
            warned_ = true;
            Log::warning("replay: frame " + std::to_string(played_) + ": \"" + r.targets[e.target] +
                         "\" did not take its recorded " + (e.kind == RunRecord::EventKind::Press ? "press" : "choice") +
                         "; the run may go differently from here");
        }
    }
}

void RunRecorder::beforePhysics() {
    late_ = true;
    OnScreenControls::State& in = OnScreenControls::input();
    if (mode_ == Mode::Recording) {
        if (rec_.frames() >= RunRecord::kMaxFrames) return;
        RunRecord::Controls c;
        c.gas = RunRecord::unitOf(in.gas, 0, 1);
        c.brake = RunRecord::unitOf(in.brake, 0, 1);
        c.wheel = RunRecord::wheelOf(in.wheelAngle);
        c.tilt = RunRecord::unitOf(in.tilt, -1, 1);
        c.joystick = RunRecord::unitOf(in.joystickX, -1, 1);
        c.buttonSteer = RunRecord::unitOf(in.buttonSteer, -1, 1);
        c.left = in.left;
        c.right = in.right;
        HandbrakeButton* hb = HandbrakeButton::active();
        // Both sources of the handbrake become one bit, so a replay only has to set in.handbrake.
        c.handbrake = in.handbrake || (hb && hb->held());
        c.focused = rt_.focused;
        rec_.frameTimes.push_back(rt_.unscaledDeltaTime());
        rec_.controls.push_back(c);
        // The car drives on what was noted, so a replay gives it the same.
        setAnalogue(in, c);
        return;
    }
    if (mode_ != Mode::Playing || finished()) return;
    late_ = false;
    fire(false);
    late_ = true;
    const RunRecord::Controls& c = play_->controls[played_];
    // The times are compared exactly, so the frame has to last precisely what nextFrameTime()
    // gave. warned_ is shared with fire(): one replay logs at most one warning.
    if (rt_.unscaledDeltaTime() != play_->frameTimes[played_] && !warned_) {
        warned_ = true;
        Log::warning("replay: frame " + std::to_string(played_) + " was given another frame time than recorded");
    }
    setAnalogue(in, c);
    in.left = c.left;
    in.right = c.right;
    in.handbrake = c.handbrake;
    rt_.focused = c.focused;
}

void RunRecorder::afterUpdate() {
    if (mode_ == Mode::Recording) {
        notePose();
    } else if (mode_ == Mode::Playing && !finished()) {
        fire(true);
        // The index moves on only after the late events, because fire() matches them against it.
        if (++played_ == play_->frames()) stop();  // the live controls take over from here
    }
}

void RunRecorder::frameEnd() { late_ = false; }

void RunRecorder::notePose() {
    VehicleController* car = VehicleController::live();
    const double t = runSeconds();
    // Without a car nextPose_ stays put, so the first frame that has one is noted at once. The
    // small margin absorbs rounding in the time sum.
    if (!car || t + 1e-9 < nextPose_) return;
    // Counted from now and not from the planned time, so a long frame yields one pose, not a burst
    // of catch-up poses.
    nextPose_ = t + RunRecord::kPoseEvery;
    const SceneObject& o = car->object();
    Vec3 p = o.position();
    Vec3 f = o.rotation() * Vec3(0, 0, 1);
    float yaw = glm::degrees(std::atan2(f.x, f.z));
    // Keeps the angle continuous across the half turn: after 170, a reading of -170 gives
    // round(340 / 360) = 1 and is stored as 190, a turn of 20 degrees instead of 340.
    if (!rec_.track.empty()) yaw += 360.0f * std::round((lastYaw_ - yaw) / 360.0f);  // the nearer way round
    lastYaw_ = yaw;
    RunRecord::Pose q;
    q.timeMs = int32_t(std::lround(t * 1000));
    q.x = int32_t(std::lround(p.x * 100));
    q.y = int32_t(std::lround(p.y * 100));
    q.z = int32_t(std::lround(p.z * 100));
    q.yaw = int32_t(std::lround(yaw * 100));
    rec_.track.push_back(q);
}

void RunRecorder::note(RunRecord::EventKind kind, const SceneObject& target, int value) {
    if (mode_ != Mode::Recording || rec_.events.size() >= RunRecord::kMaxFrames) return;
    rec_.events.push_back({eventFrame(), late_, kind, rec_.targetIndex(target.path()), value});
}

bool RunRecorder::pressing(Button& button) {
    if (mode_ == Mode::Playing) {
        if (firing_) return true;
        // Walks from the button up through its parents. With passThrough null nothing matches,
        // since the loop ends before a null object is compared.
        for (const SceneObject* a = &button.object(); a; a = a->parent())
            if (a == passThrough) return true;
        if (heldBack) heldBack(button);
        return false;
    }
    // With the recorder off, note() returns without adding anything and the press simply goes
    // through.
    note(RunRecord::EventKind::Press, button.object(), 0);
    return true;
}

bool RunRecorder::choosing(Dropdown& list, int value) {
    if (mode_ == Mode::Playing) return firing_;
    note(RunRecord::EventKind::Choose, list.object(), value);
    return true;
}

}  // namespace ts
