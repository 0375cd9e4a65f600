#pragma once
// A recorded run of one level: every frame's duration and the driver's controls as the
// car took them, the presses and list choices of each frame, the car's track for a ghost,
// and how the run ended. Replaying the frames on the same level gives the same run.
// The file format (docs/replay.md) is read with every field checked: a damaged or
// foreign file is refused with the reason, never half-read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace ts {

struct RunRecord {
    static constexpr uint16_t kVersion = 1;
    static constexpr uint32_t kMaxFrames = 60u * 60u * 60u * 2u;  // two hours at 60 frames a second

    // The controls of one frame on fixed grids, so a recorded value and its replay are the
    // same float: pedals and the -1..1 inputs in 1/4096ths, the wheel in 1/64ths of a degree.
    struct Controls {
        int32_t gas = 0, brake = 0;      // 0..4096
        int32_t wheel = 0;               // -450*64..450*64
        int32_t tilt = 0, joystick = 0, buttonSteer = 0;  // -4096..4096
        bool left = false, right = false, handbrake = false;
        bool focused = true;             // the window had the input focus
        bool operator==(const Controls&) const = default;
    };
    static constexpr int32_t kUnit = 4096, kWheelUnit = 64;

    enum class EventKind : uint8_t { Press = 0, Choose = 1 };
    struct Event {
        uint32_t frame = 0;
        bool late = false;  // after the frame's physics (in its update), else before it
        EventKind kind = EventKind::Press;
        uint32_t target = 0;  // index into `targets`: the object's path
        int32_t value = 0;    // the list's new entry (Choose)
        bool operator==(const Event&) const = default;
    };

    // The car's pose at a moment of the run, for a ghost: centimetres and hundredths of a degree.
    struct Pose {
        int32_t timeMs = 0;  // game time since the run started
        int32_t x = 0, y = 0, z = 0;
        int32_t yaw = 0;
        bool operator==(const Pose&) const = default;
    };
    static constexpr double kPoseEvery = 0.1;  // seconds of game time between poses

    int level = 0;      // 1..100
    int vehicle = 0;    // 0..7
    int scheme = 0;     // control scheme 0..3
    double physicsDebt = 0;  // the runtime's physics time owed when the run started, 0..1 s
    std::vector<double> frameTimes;     // seconds, each frame
    std::vector<Controls> controls;     // each frame
    std::vector<Event> events;          // in frame order
    std::vector<std::string> targets;   // object paths
    std::vector<Pose> track;
    // How it ended: won, with the crashes used and the run's clock (0 when not won).
    bool won = false;
    int crashes = 0;
    int32_t runTimeMs = 0;

    size_t frames() const { return frameTimes.size(); }
    uint32_t targetIndex(std::string_view path);

    // The whole record as the file holds it.
    std::string encode() const;

    // The file of a record that is still growing, made as it grows: follow() turns the
    // frames and track poses added since its last call into bytes, so that file() later
    // costs only the rest. file(r) is what encode() gives for r cut at the frames followed
    // (its events before them), with the poses followed; of r it reads only the fields,
    // the targets and the events, so a copy of those will do.
    class Encoding {
    public:
        void follow(const RunRecord& r);
        size_t frames() const { return frames_; }
        std::string file(const RunRecord& r) const;

    private:
        std::string frameBytes_, trackBytes_;
        size_t frames_ = 0, poses_ = 0;
        double lastDt_ = -1;
        Controls last_;
        Pose lastPose_;
    };
    // Reads a file's bytes; nothing, with `why` set to what is wrong where, for anything
    // that is not a whole, undamaged record of this version.
    static std::optional<RunRecord> decode(std::string_view bytes, std::string& why);

    // Grid values and back.
    static int32_t unitOf(float v, float lo, float hi);
    static int32_t wheelOf(float degrees);
    static float fromUnit(int32_t q) { return float(q) / float(kUnit); }
    static float fromWheel(int32_t q) { return float(q) / float(kWheelUnit); }
    // The ghost's pose at `seconds` into the run (between the track's poses); false with
    // no track.
    bool poseAt(double seconds, Vec3& position, float& yawDegrees) const;
};

}  // namespace ts
