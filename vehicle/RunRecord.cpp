/*
 * Turns a run into a compact byte string and back, and finds the ghost's pose between recorded
 * ones. Encoding::follow() writes frames and poses as differences from the one before, and file()
 * adds the fields, targets and events, then puts a header with size and checksum in front.
 * decode() checks the header first, then reads the payload in the same order through Reader, which
 * remembers the first failure. Writer and reader must change together: field order, flag bits and
 * starting values have to agree.
 */
#include "vehicle/RunRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ts {

namespace {

constexpr char kMagic[6] = {'T', 'S', 'R', 'U', 'N', '\0'};
constexpr size_t kHeader = 6 + 2 + 4 + 4;  // magic, version, payload size, checksum
// decode() refuses larger counts or lengths before it reads the items they announce.
constexpr uint32_t kMaxTargets = 4096, kMaxTargetLength = 512;

uint32_t checksum(std::string_view bytes) {  // FNV-1a
    // The hash relies on unsigned overflow wrapping, and on bytes taken as unsigned so that values
    // from 0x80 up are not sign-extended.
    uint32_t h = 2166136261u;
    for (unsigned char c : bytes) h = (h ^ c) * 16777619u;
    return h;
}

// Lowest byte first, whatever the machine's own byte order.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}
// Does no bounds check: the caller must know that four bytes exist at this position.
uint32_t getU32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(b[at + size_t(i)])) << (8 * i);
    return v;
}

// Seven bits to a byte, lowest first; the top bit says that more follow. 300 becomes 0xAC 0x02,
// and values below 128 take one byte.
void putVar(std::string& out, uint64_t v) {
    while (v >= 0x80) {
        out += char(uint8_t(v) | 0x80);
        v >>= 7;
    }
    out += char(v);
}
// Moves the sign to the lowest bit so that small negative numbers stay short: 0, -1, 1, -2 become
// 0, 1, 2, 3. Without it -1 would take ten bytes.
void putSigned(std::string& out, int64_t v) { putVar(out, (uint64_t(v) << 1) ^ uint64_t(v >> 63)); }

// Bits of a frame's first byte: each set bit means that this field changed and its new data
// follows. The data comes in the order of the bits, lowest first.
enum : uint8_t {
    kDt = 0x01, kGas = 0x02, kBrake = 0x04, kWheel = 0x08, kTilt = 0x10, kJoystick = 0x20, kButtonSteer = 0x40,
    kSwitches = 0x80,
};

void putDouble(std::string& out, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xff);
}

// A frame time that is a whole number of microseconds (windowed runs make it so) takes a
// few bytes; any other is kept whole.
void putFrameTime(std::string& out, double dt) {
    double us = std::round(dt * 1e6);
    // The division must give back the very same double, or the replayed frame would differ.
    // 0.016667 s gives 16667, stored as 33334 in three bytes. The shift leaves the lowest bit 0,
    // which marks this form; NaN and negative times fail the test and are kept whole.
    if (us >= 0 && us < 1e9 && us / 1e6 == dt) {
        putVar(out, uint64_t(us) << 1);
        return;
    }
    // An odd number cannot be a shifted count, so 1 announces the eight raw bytes of the double.
    putVar(out, 1);
    uint64_t bits;
    std::memcpy(&bits, &dt, sizeof bits);
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xff);
}

// Reads the payload; every read checks what is left and fails with where it was.
class Reader {
public:
    // Keeps a view of the bytes and a reference to the message, so both must outlive the reader.
    Reader(std::string_view b, std::string& why) : b_(b), why_(why) {}
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == b_.size(); }
    bool fail(const std::string& what) {
        // Only the first failure is reported, since later ones may just follow from it. The
        // position counts from the start of the file, hence the added header size.
        if (ok_) {
            why_ = what;
            why_ += " (byte ";
            why_ += std::to_string(kHeader + at_);
            why_ += ")";
        }
        ok_ = false;
        return false;
    }
    // Out of line: GCC's bounds check misreads the message built inline.
    [[gnu::noinline]] void ends(const char* what) { fail(std::string("the file ends inside ") + what); }
    uint64_t var(const char* what) {
        uint64_t v = 0;
        for (int shift = 0; ok_; shift += 7) {
            if (at_ >= b_.size()) return fail(std::string("the file ends inside ") + what), 0;
            // Shifting a 64-bit value by more than 63 is undefined, so a number may take ten bytes
            // at most.
            if (shift > 63) return fail(std::string("an overlong number for ") + what), 0;
            uint8_t c = uint8_t(b_[at_++]);
            v |= uint64_t(c & 0x7f) << shift;
            if (!(c & 0x80)) return v;
        }
        return 0;
    }
    int64_t sig(const char* what) {
        uint64_t u = var(what);
        // Undoes putSigned(): 3 gives 1 ^ -1, which is -2.
        return int64_t(u >> 1) ^ -int64_t(u & 1);
    }
    // A number within lo..hi.
    int64_t in(int64_t lo, int64_t hi, const char* what, bool isSigned = false) {
        // An unsigned value too big for int64_t is capped instead of turning negative, so the
        // range check still sees it as too large.
        int64_t v = isSigned ? sig(what) : int64_t(std::min<uint64_t>(var(what), uint64_t(INT64_MAX)));
        if (ok_ && (v < lo || v > hi))
            fail(std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                 std::to_string(hi));
        // After a failure the caller gets the lower bound, not the value read.
        return ok_ ? v : lo;
    }
    uint8_t byte(const char* what) {
        if (at_ >= b_.size()) return fail(std::string("the file ends inside ") + what), 0;
        return uint8_t(b_[at_++]);
    }
    double real(const char* what) {
        std::string_view raw = take(8, what);
        uint64_t bits = 0;
        // A failed take() returns an empty view, so the loop does nothing and the result is 0.
        for (size_t k = 0; k < raw.size(); ++k) bits |= uint64_t(uint8_t(raw[k])) << (8 * k);
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    std::string_view take(size_t n, const char* what) {
        // Comparing with what is left, instead of adding n to the position, cannot overflow; at_
        // never passes the end.
        if (b_.size() - at_ < n) {
            ends(what);
            return {};
        }
        std::string_view s = b_.substr(at_, n);
        at_ += n;
        return s;
    }

private:
    std::string_view b_;
    std::string& why_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

int32_t RunRecord::unitOf(float v, float lo, float hi) {
    // Infinities become 0 like NaN, not the nearest limit. A pedal at 0.5 is stored as 2048, and
    // fromUnit() gives back exactly 0.5 because 4096 is a power of two.
    if (!std::isfinite(v)) v = 0;
    return int32_t(std::lround(std::clamp(v, lo, hi) * float(kUnit)));
}

int32_t RunRecord::wheelOf(float degrees) {
    if (!std::isfinite(degrees)) degrees = 0;
    return int32_t(std::lround(std::clamp(degrees, -450.0f, 450.0f) * float(kWheelUnit)));
}

// Finds the path or appends it. Indices already handed out stay valid only as long as nothing is
// removed from or reordered in targets.
uint32_t RunRecord::targetIndex(std::string_view path) {
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == path) return uint32_t(i);
    targets.emplace_back(path);
    return uint32_t(targets.size() - 1);
}

std::string RunRecord::encode() const {
    Encoding e;
    e.follow(*this);
    return e.file(*this);
}

// Starts where the last call stopped and never looks at earlier frames again, so the record may
// only grow between calls; a change to a followed frame would not reach the file.
void RunRecord::Encoding::follow(const RunRecord& r) {
    // A frame counts once both its time and its controls are there.
    const size_t n = std::min(r.frameTimes.size(), r.controls.size());
    std::string& p = frameBytes_;
    for (size_t i = frames_; i < n; ++i) {
        const Controls& c = r.controls[i];
        const Controls& last = last_;
        uint8_t flags = 0;
        // lastDt_ starts at -1, so a first frame with a valid time always writes it. decode()
        // insists on that.
        if (r.frameTimes[i] != lastDt_) flags |= kDt;
        if (c.gas != last.gas) flags |= kGas;
        if (c.brake != last.brake) flags |= kBrake;
        if (c.wheel != last.wheel) flags |= kWheel;
        if (c.tilt != last.tilt) flags |= kTilt;
        if (c.joystick != last.joystick) flags |= kJoystick;
        if (c.buttonSteer != last.buttonSteer) flags |= kButtonSteer;
        if (c.left != last.left || c.right != last.right || c.handbrake != last.handbrake || c.focused != last.focused)
            flags |= kSwitches;
        // A frame equal to the one before costs this one zero byte.
        p += char(flags);
        if (flags & kDt) putFrameTime(p, r.frameTimes[i]);
        // The difference is taken in 64 bits so that it cannot overflow. Gas going from 4096 to
        // 4000 writes -96.
        if (flags & kGas) putSigned(p, int64_t(c.gas) - last.gas);
        if (flags & kBrake) putSigned(p, int64_t(c.brake) - last.brake);
        if (flags & kWheel) putSigned(p, int64_t(c.wheel) - last.wheel);
        if (flags & kTilt) putSigned(p, int64_t(c.tilt) - last.tilt);
        if (flags & kJoystick) putSigned(p, int64_t(c.joystick) - last.joystick);
        if (flags & kButtonSteer) putSigned(p, int64_t(c.buttonSteer) - last.buttonSteer);
        if (flags & kSwitches)
            p += char((c.left ? 1 : 0) | (c.right ? 2 : 0) | (c.handbrake ? 4 : 0) | (c.focused ? 8 : 0));
        lastDt_ = r.frameTimes[i];
        last_ = c;
    }
    // max keeps the count when the record passed in holds fewer frames than were already followed.
    frames_ = std::max(frames_, n);
    for (size_t i = poses_; i < r.track.size(); ++i) {
        const Pose& q = r.track[i];
        // The step is written unsigned, so pose times must not go down. decode() accepts steps of
        // 0 to 60000 ms.
        putVar(trackBytes_, uint64_t(q.timeMs - lastPose_.timeMs));
        putSigned(trackBytes_, int64_t(q.x) - lastPose_.x);
        putSigned(trackBytes_, int64_t(q.y) - lastPose_.y);
        putSigned(trackBytes_, int64_t(q.z) - lastPose_.z);
        putSigned(trackBytes_, int64_t(q.yaw) - lastPose_.yaw);
        lastPose_ = q;
    }
    poses_ = std::max(poses_, r.track.size());
}

std::string RunRecord::Encoding::file(const RunRecord& r) const {
    std::string p;
    p.reserve(64 + frameBytes_.size() + trackBytes_.size() + r.events.size() * 8);
    putVar(p, uint64_t(r.level));
    putVar(p, uint64_t(r.vehicle));
    putVar(p, uint64_t(r.scheme));
    putVar(p, r.won ? 1 : 0);
    // A negative count cast to unsigned would become a huge number that decode() refuses, so it is
    // written as 0.
    putVar(p, uint64_t(std::max(0, r.crashes)));
    putVar(p, uint64_t(std::max(0, r.runTimeMs)));
    putDouble(p, r.physicsDebt);
    // The count is that of the followed frames, not of r.frameTimes, because it must match
    // frameBytes_.
    putVar(p, frames_);
    p += frameBytes_;
    putVar(p, r.targets.size());
    for (const auto& t : r.targets) {
        putVar(p, t.size());
        p += t;
    }
    // A press after the last noted frame (the run ended before its frame) is not part of it.
    size_t kept = 0;
    while (kept < r.events.size() && r.events[kept].frame < frames_) ++kept;
    putVar(p, kept);
    uint32_t lastFrame = 0;
    for (size_t i = 0; i < kept; ++i) {
        const Event& e = r.events[i];
        // Frames are stored as steps: events in frames 10, 10 and 25 write 10, 0 and 15. An event
        // out of order would wrap around.
        putVar(p, e.frame - lastFrame);
        // The low four bits hold the kind and 0x10 the late mark, in one byte.
        p += char(uint8_t(e.kind) | (e.late ? 0x10 : 0));
        putVar(p, e.target);
        putSigned(p, e.value);
        lastFrame = e.frame;
    }
    putVar(p, poses_);
    p += trackBytes_;

    // The length is given because the magic ends in a zero byte, which a plain C string would
    // drop.
    std::string out(kMagic, sizeof kMagic);
    out += char(kVersion & 0xff);
    out += char(kVersion >> 8);
    putU32(out, uint32_t(p.size()));
    putU32(out, checksum(p));
    return out + p;
}

std::optional<RunRecord> RunRecord::decode(std::string_view b, std::string& why) {
    // The length is tested first; the fixed header reads below depend on it.
    if (b.size() < kHeader || std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        why = "not a recorded run (no run header)";
        return std::nullopt;
    }
    const uint16_t version = uint16_t(uint8_t(b[6]) | (uint8_t(b[7]) << 8));
    if (version != kVersion) {
        why = "recorded with format version " + std::to_string(version) + ", this game reads version " +
              std::to_string(kVersion);
        return std::nullopt;
    }
    const uint32_t size = getU32(b, 8), sum = getU32(b, 12);
    // Both a cut-off file and one with extra bytes stop here, before the checksum is worked out.
    if (b.size() - kHeader != size) {
        why = "the header promises " + std::to_string(size) + " bytes of run, the file holds " +
              std::to_string(b.size() - kHeader);
        return std::nullopt;
    }
    std::string_view payload = b.substr(kHeader);
    if (checksum(payload) != sum) {
        why = "damaged: the checksum does not match";
        return std::nullopt;
    }

    RunRecord r;
    Reader in(payload, why);
    r.level = int(in.in(1, 100, "level"));
    r.vehicle = int(in.in(0, 7, "vehicle"));
    r.scheme = int(in.in(0, 3, "control scheme"));
    r.won = in.in(0, 1, "won") == 1;
    r.crashes = int(in.in(0, 100, "crashes"));
    r.runTimeMs = int32_t(in.in(0, INT32_MAX, "run time"));
    r.physicsDebt = in.real("the physics time owed");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (in.ok() && !(r.physicsDebt >= 0 && r.physicsDebt <= 1)) in.fail("the physics time owed is outside 0..1 s");
    const size_t n = size_t(in.in(0, kMaxFrames, "frame count"));
    // Leaves before memory is reserved for a count that did not pass.
    if (!in.ok()) return std::nullopt;
    r.frameTimes.reserve(n);
    r.controls.reserve(n);
    double dt = 0;
    // These starting values must equal those of Encoding::last_, as the first frame holds only
    // differences from them. Changing a default in Controls would change what existing files
    // decode to.
    Controls c;
    // Adds the stored difference to the running value and checks the sum, not the difference. The
    // result is clamped so that the cast to 32 bits holds even after a failure.
    auto field = [&](int32_t& v, int32_t lo, int32_t hi, const char* what) {
        // A difference beyond any field's range is out of range whatever it is added to.
        const int64_t d = std::clamp<int64_t>(in.sig(what), -(int64_t(1) << 40), int64_t(1) << 40);
        const int64_t now = int64_t(v) + d;
        if (in.ok() && (now < lo || now > hi)) in.fail(std::string(what) + " " + std::to_string(now) + " is out of range");
        v = int32_t(std::clamp<int64_t>(now, lo, hi));
    };
    for (size_t i = 0; i < n && in.ok(); ++i) {
        const uint8_t flags = in.byte("a frame");
        if (i == 0 && !(flags & kDt)) in.fail("the first frame has no frame time");
        if (flags & kDt) {
            uint64_t v = in.var("a frame time");
            // The forms of putFrameTime(): 1 means a raw double follows, an even number is twice
            // the microseconds, and other odd numbers have no meaning.
            if (v == 1) {
                dt = in.real("a frame time");
            } else if (v & 1) {
                in.fail("a frame time of unknown form");
            } else {
                dt = double(v >> 1) / 1e6;
            }
            if (in.ok() && !(std::isfinite(dt) && dt > 0 && dt <= 1))
                in.fail("frame " + std::to_string(i) + " lasts " + std::to_string(dt) + " s (more than 0 up to 1 s)");
        }
        if (flags & kGas) field(c.gas, 0, kUnit, "the gas pedal");
        if (flags & kBrake) field(c.brake, 0, kUnit, "the brake pedal");
        if (flags & kWheel) field(c.wheel, -450 * kWheelUnit, 450 * kWheelUnit, "the steering wheel");
        if (flags & kTilt) field(c.tilt, -kUnit, kUnit, "the tilt");
        if (flags & kJoystick) field(c.joystick, -kUnit, kUnit, "the joystick");
        if (flags & kButtonSteer) field(c.buttonSteer, -kUnit, kUnit, "the button steering");
        if (flags & kSwitches) {
            uint8_t s = in.byte("a frame's switches");
            if (s & ~0x0f) in.fail("unknown switches in frame " + std::to_string(i));
            c.left = s & 1;
            c.right = s & 2;
            c.handbrake = s & 4;
            c.focused = s & 8;
        }
        // Fields without a flag keep the previous frame's value, so the whole running state is
        // stored each time.
        r.frameTimes.push_back(dt);
        r.controls.push_back(c);
    }
    const size_t targets = size_t(in.in(0, kMaxTargets, "target count"));
    for (size_t i = 0; i < targets && in.ok(); ++i) {
        size_t len = size_t(in.in(1, kMaxTargetLength, "an object path's length"));
        std::string_view s = in.take(len, "an object path");
        for (unsigned char ch : s)
            if (ch < 0x20 || ch == 0x7f) {
                in.fail("an object path with a control character");
                break;
            }
        r.targets.emplace_back(s);
    }
    const size_t events = size_t(in.in(0, kMaxFrames, "event count"));
    uint64_t frame = 0;
    for (size_t i = 0; i < events && in.ok(); ++i) {
        Event e;
        // The sum is kept in 64 bits, because many steps, each within its limit, can add up to
        // more than 32 bits hold.
        frame += uint64_t(in.in(0, kMaxFrames, "an event's frame"));
        const uint8_t kind = in.byte("an event");
        e.frame = uint32_t(std::min<uint64_t>(frame, kMaxFrames));
        e.late = kind & 0x10;
        e.kind = EventKind(kind & 0x0f);
        // With no targets the upper bound is -1, so any event is refused.
        e.target = uint32_t(in.in(0, int64_t(targets) - 1, "an event's object"));
        e.value = int32_t(in.in(-1000, 1000, "an event's value", true));
        // Refuses bits above 0x1f and kinds other than Press (0) and Choose (1). The cast above
        // comes earlier, but a failed record is never returned.
        if (in.ok() && ((kind & ~0x1f) || (kind & 0x0f) > 1)) in.fail("an event of unknown kind");
        if (in.ok() && frame >= n) in.fail("an event after the last frame");
        r.events.push_back(e);
    }
    const size_t poses = size_t(in.in(0, kMaxFrames, "pose count"));
    Pose q;
    for (size_t i = 0; i < poses && in.ok(); ++i) {
        // Added in 64 bits and capped, so a long row of steps cannot overflow the 32-bit time.
        q.timeMs = int32_t(std::min<int64_t>(int64_t(q.timeMs) + in.in(0, 60000, "a pose's time step"), INT32_MAX));
        field(q.x, -10000000, 10000000, "a pose");
        field(q.y, -10000000, 10000000, "a pose");
        field(q.z, -10000000, 10000000, "a pose");
        field(q.yaw, -3600000, 3600000, "a pose's heading");
        r.track.push_back(q);
    }
    if (in.ok() && !in.atEnd()) in.fail("bytes after the end of the run");
    // The loops above end early on a failure, so the partly filled record is dropped here.
    if (!in.ok()) return std::nullopt;
    return r;
}

bool RunRecord::poseAt(double seconds, Vec3& position, float& yawDegrees) const {
    if (track.empty()) return false;
    const double ms = seconds * 1000;
    // Finds the first pose later than the moment asked for; the one before it is the other end of
    // the stretch. Before the first pose or after the last both ends are the same pose, the span
    // is 0 and that pose is held.
    auto it = std::upper_bound(track.begin(), track.end(), ms,
                               [](double t, const Pose& p) { return t < double(p.timeMs); });
    const Pose& b = it == track.end() ? track.back() : *it;
    const Pose& a = it == track.begin() ? track.front() : *(it - 1);
    double span = double(b.timeMs - a.timeMs);
    float f = span > 0 ? float(std::clamp((ms - a.timeMs) / span, 0.0, 1.0)) : 0.0f;
    Vec3 pa(float(a.x), float(a.y), float(a.z)), pb(float(b.x), float(b.y), float(b.z));
    // Centimetres to metres. Between x = 1000 at 100 ms and x = 1200 at 200 ms, 150 ms gives f =
    // 0.5, 1100 cm and so 11 m.
    position = (pa + (pb - pa) * f) * 0.01f;
    // Headings are kept unwrapped, so the shorter way round is the straight line between them.
    yawDegrees = (float(a.yaw) + float(b.yaw - a.yaw) * f) * 0.01f;
    return true;
}

}  // namespace ts
