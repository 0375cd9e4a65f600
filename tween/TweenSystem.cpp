#include "tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/Log.h"

namespace ts {

namespace {

// Lives for the whole process, so a runtime may be torn down at any time after it.
TweenSystem* g_system = nullptr;
Runtime* g_runtime = nullptr;

// An angle difference brought into (-180, 180]: the short way round.
float shortWay(float deg) {
    float d = std::fmod(deg, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

bool sameRotation(Quat a, Quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TweenSystem& TweenSystem::install(Runtime& rt) {
    if (!g_system) g_system = new TweenSystem;
    if (g_runtime != &rt) g_system->tweens_.clear();
    g_runtime = &rt;
    g_system->rt_ = &rt;
    rt.removeSystem(g_system);  // never twice on one runtime
    rt.addSystem(g_system);
    return *g_system;
}

TweenSystem* TweenSystem::current() {
    if (!g_system || !Runtime::exists() || g_runtime != &Runtime::current()) return nullptr;
    return g_system;
}

TweenId TweenSystem::add(SceneObject& obj, Kind kind, const TweenSettings& s) {
    const char* why = nullptr;
    auto bad = [](std::optional<float> v) { return v && !std::isfinite(*v); };
    if (!s.x && !s.y && !s.z) why = "no axis given";
    else if (bad(s.x) || bad(s.y) || bad(s.z)) why = "an axis value is not a finite number";
    else if (!std::isfinite(s.speed) || s.speed < 0) why = "speed must be 0 or more";
    else if (s.speed == 0 && !(std::isfinite(s.duration) && s.duration > 0))
        why = "duration must be above 0 when no speed is given";
    else if (!std::isfinite(s.delay) || s.delay < 0) why = "delay must be 0 or more";
    else if (s.loops < -1) why = "loops must be -1 (forever) or more";
    else if (obj.destroyed()) why = "the object is being destroyed";
    if (why) {
        Log::error("tween on " + obj.path() + " refused: " + why);
        return 0;
    }
    Rec r;
    r.id = nextId_++;
    r.obj = &obj;
    r.kind = kind;
    r.s = s;
    r.axes = uint8_t((s.x ? 1 : 0) | (s.y ? 2 : 0) | (s.z ? 4 : 0));
    r.world = s.space == Space::World;
    tweens_.push_back(r);
    return r.id;
}

bool TweenSystem::running(TweenId id) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [id](const Rec& r) { return r.id == id && !r.dead; });
}

void TweenSystem::cancel(TweenId id) {
    std::erase_if(tweens_, [id](const Rec& r) { return r.id == id; });
}

void TweenSystem::cancelAll(const SceneObject& obj) {
    std::erase_if(tweens_, [&obj](const Rec& r) { return r.obj == &obj; });
}

int TweenSystem::countOn(const SceneObject& obj) const {
    return int(std::count_if(tweens_.begin(), tweens_.end(), [&obj](const Rec& r) { return r.obj == &obj && !r.dead; }));
}

void TweenSystem::objectDestroyed(SceneObject& obj) { cancelAll(obj); }

void TweenSystem::objectsDestroyed(const std::vector<SceneObject*>& objs) {
    if (tweens_.empty()) return;
    std::vector<const SceneObject*> gone(objs.begin(), objs.end());
    std::sort(gone.begin(), gone.end());
    std::erase_if(tweens_, [&](const Rec& r) { return std::binary_search(gone.begin(), gone.end(), r.obj); });
}

void TweenSystem::begin(Rec& r) {
    SceneObject& o = *r.obj;
    const bool world = r.s.space == Space::World;
    const std::optional<float> axis[3] = {r.s.x, r.s.y, r.s.z};
    float distance = 0;
    switch (r.kind) {
    case Kind::MoveTo:
        r.from = world ? o.position() : o.localPosition();
        r.to = r.from;
        for (int i = 0; i < 3; ++i)
            if (axis[i]) r.to[i] = *axis[i];
        r.span = r.to - r.from;
        distance = glm::length(r.span);
        break;
    case Kind::RotateTo:
        r.from = world ? o.eulerAngles() : o.localEulerAngles();
        r.to = Vec3(0.0f);  // per-axis change, the short way
        for (int i = 0; i < 3; ++i)
            if (axis[i]) r.to[i] = shortWay(*axis[i] - r.from[i]);
        distance = glm::length(r.to);
        r.written = world ? o.rotation() : o.localRotation();
        r.writtenEuler = r.from;
        break;
    case Kind::RotateBy:
        for (int i = 0; i < 3; ++i) r.turn[i] = axis[i] ? *axis[i] * 360.0f : 0.0f;
        distance = glm::length(r.turn);
        break;
    }
    r.begun = true;
    if (!(distance > 1e-6f)) {
        r.leg = 0;  // nothing to move: the tween ends without touching the object
        return;
    }
    r.leg = r.s.speed > 0 ? double(distance) / double(r.s.speed) : double(r.s.duration);
}

// Inlined into the frame's loop: a dozen movers a frame pay no call for each.
[[gnu::always_inline]] inline bool TweenSystem::step(Rec& r, double dt) {
    r.elapsed += dt;
    if (!r.begun) {
        if (r.elapsed < double(r.s.delay)) return true;
        begin(r);
    }
    if (r.leg <= 0) return false;
    const double t = r.elapsed - double(r.s.delay);
    const double legs = t / r.leg;
    // Whole legs so far, and whether that is an even number: through an integer where
    // that is exact (std::floor and std::fmod are calls on this target).
    constexpr double kExact = 0x1p53;
    const bool small = legs > 0 && legs < kExact;
    const double whole = small ? double(int64_t(legs)) : std::floor(legs);
    const double frac = legs - whole;
    float p = 0;
    bool more = true;
    switch (r.s.loop) {
    case Loop::None:
        if (legs >= 1) { p = 1; more = false; }
        else p = float(legs);
        break;
    case Loop::Restart:
        if (r.s.loops >= 0 && legs >= double(r.s.loops)) { p = r.s.loops > 0 ? 1.0f : 0.0f; more = false; }
        else p = float(frac);
        break;
    case Loop::PingPong:
        if (r.s.loops >= 0 && legs >= 2.0 * r.s.loops) { p = 0; more = false; }
        else if (small ? (int64_t(whole) & 1) == 0 : std::fmod(whole, 2.0) == 0) p = float(frac);  // an even leg goes there
        else p = float(1 - frac);
        break;
    }
    // Linear is the common case: its curve is the clamp alone.
    apply(r, r.s.ease == Ease::Linear ? std::clamp(p, 0.0f, 1.0f) : Tween::ease(r.s.ease, p));
    return more;
}

[[gnu::always_inline]] inline void TweenSystem::apply(Rec& r, float e) {
    SceneObject& o = *r.obj;
    const bool world = r.world;
    switch (r.kind) {
    case Kind::MoveTo: {
        Vec3 p = world ? o.position() : o.localPosition();
        for (int i = 0; i < 3; ++i)
            if (r.axes & (1 << i)) p[i] = r.from[i] + r.span[i] * e;
        if (world) o.setPosition(p); else o.setLocalPosition(p);
        break;
    }
    case Kind::RotateTo: {
        Quat now = world ? o.rotation() : o.localRotation();
        // Unnamed axes keep their value; re-read them only when someone else turned
        // the object, since Euler angles read back from a rotation may differ.
        Vec3 eul = sameRotation(now, r.written) ? r.writtenEuler : (world ? o.eulerAngles() : o.localEulerAngles());
        for (int i = 0; i < 3; ++i)
            if (r.axes & (1 << i)) eul[i] = r.from[i] + r.to[i] * e;
        // As setEulerAngles: the yaw and pitch part made again only when those angles
        // change (a board that swings about Z keeps it).
        if (!r.yawPitchMade || !sameBits(r.yawPitchX, eul.x) || !sameBits(r.yawPitchY, eul.y)) {
            r.yawPitch = yawPitchOf(eul);
            r.yawPitchX = eul.x;
            r.yawPitchY = eul.y;
            r.yawPitchMade = true;
        }
        const Quat q = r.yawPitch * rollOf(eul.z);
        if (world) o.setRotation(q); else o.setLocalRotation(q);
        r.written = world ? o.rotation() : o.localRotation();
        r.writtenEuler = eul;
        break;
    }
    case Kind::RotateBy: {
        // One fixed axis, so the steps add up exactly to the eased amount.
        const float total = glm::length(r.turn);
        const Vec3 axisDir = r.turn / total;
        const float angle = glm::radians(total * (e - r.applied));
        o.setLocalRotation(glm::normalize(o.localRotation() * glm::angleAxis(angle, axisDir)));
        r.applied = e;
        break;
    }
    }
}

void TweenSystem::afterUpdate() {
    if (!rt_ || tweens_.empty()) return;
    const double dt = rt_->deltaTime();
    bool ended = false;
    for (auto& r : tweens_)
        if (!r.dead && !step(r, dt)) ended = r.dead = true;
    if (ended) std::erase_if(tweens_, [](const Rec& r) { return r.dead; });
}

}  // namespace ts
