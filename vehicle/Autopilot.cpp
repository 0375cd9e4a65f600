/*
 * Drives the live car along path.points with the player's pedals, steering and gear lever, as a
 * state machine advanced by update. Drive passes plain points and steers for a goal ahead until it
 * nears a stop point: the last point, one with a gate, or one before a change of direction.
 * Stopping brakes to rest and hands over to Done, WaitGate or Shift; the latter two lead back to
 * Drive with the next target. The last point is always a stop point, which keeps target_ from
 * running past the end.
 */
#include "vehicle/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Vehicle.h"
#include "platform/Widgets.h"

namespace ts::vehicle {
namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDecel = 1.5f;      // m/s^2 the driver plans to brake with
constexpr float kCreep = 1.2f;      // km/h, slowest planned speed short of a stop
constexpr float kOpenFor = 10;      // s out of the lane after which a gate counts as open

Vec2 flat(Vec3 v) { return {v.x, v.z}; }

// A vector too short to have a direction gives (0, 1), so two points in the same place cause no
// division by zero.
Vec2 unit(Vec2 v) {
    float l = glm::length(v);
    return l > 1e-5f ? v / l : Vec2(0, 1);
}

}  // namespace

void Autopilot::setPath(AutopilotPath p) {
    path = std::move(p);
    target_ = 0;
    advanceAfterShift_ = false;
    // The next update takes the car's position afresh as the start of the first leg.
    started_ = false;
    enter(State::Drive);
}

Autopilot& Autopilot::engage(AutopilotPath p) {
    auto& a = createObject("Autopilot").add<Autopilot>();
    a.setPath(std::move(p));
    return a;
}

// Every per-state timer starts again here, so the spells timed at one gate are never applied to
// the next.
void Autopilot::enter(State s) {
    state_ = s;
    stateTime_ = 0;
    lastPress_ = -1;
    gateSeen_ = false;
    gateClearFor_ = 0;
    gateWindow_ = -1;
}

bool Autopilot::isStopPoint(int i) const {
    const int n = int(path.points.size());
    if (i >= n - 1) return true;
    return !path.points[size_t(i)].waitFor.empty() || needsShift(i);
}

// The shift belongs to the point before the change: with points 0 and 1 forward and point 2
// reverse, it is true for 1 and the car stops there.
bool Autopilot::needsShift(int i) const {
    const int n = int(path.points.size());
    return i + 1 < n && path.points[size_t(i + 1)].reverse != path.points[size_t(i)].reverse;
}

Vec3 Autopilot::legStart(int i) const { return i == 0 ? start_ : path.points[size_t(i - 1)].position; }

// The result is kept by point index and made again when any of the three points differs, as after
// a new path. The turn is 0 for straight on and pi for a full reversal. The reference holds only
// until a call with a higher index grows the vector.
const Autopilot::Corner& Autopilot::corner(int j, Vec2 a, Vec2 b, Vec2 c) {
    if (corners_.size() <= size_t(j)) corners_.resize(size_t(j) + 1);
    Corner& k = corners_[size_t(j)];
    if (!k.made || k.a != a || k.b != b || k.c != c) {
        // Rounding can push the dot product just past 1, where acos would give NaN, hence the
        // clamp.
        k = {a, b, c, std::acos(std::clamp(glm::dot(unit(b - a), unit(c - b)), -1.0f, 1.0f)), glm::distance(b, c), true};
    }
    return k;
}

void Autopilot::pedals(float gas, float brake) {
    // The gas is remembered because drive compares it with the car's speed to notice a blocked
    // car.
    gas_ = std::clamp(gas, 0.0f, 1.0f);
    if (hands) hands->pedals(gas_, std::clamp(brake, 0.0f, 1.0f));
    else OnScreenControls::setPedals(gas, brake);
}

void Autopilot::steer(float x) {
    if (hands) hands->steer(std::clamp(x, -1.0f, 1.0f));
    else OnScreenControls::setSteer(x);
}

// The inputs keep their last values otherwise, so they are zeroed before the hands let go.
void Autopilot::onDisable() {
    pedals(0, 0);
    steer(0);
    if (hands) hands->letGo();
}

void Autopilot::update() {
    VehicleController* car = VehicleController::live();
    const float dt = float(Time::deltaTime());
    if (!car || path.points.empty() || dt <= 0) return;
    Rigidbody* body = car->body();
    if (body && body->kinematic()) {  // frozen by the game: nothing to drive
        pedals(0, 1);
        return;
    }
    if (!started_) {
        start_ = car->object().position();
        started_ = true;
    }
    stateTime_ += dt;
    switch (state_) {
    case State::Drive: drive(*car); break;
    case State::Stopping:
        pedals(0, 1);
        if (std::abs(car->currentSpeed) < 0.3f && stateTime_ > 0.1) {
            const int i = target_;
            if (i >= int(path.points.size()) - 1) {
                enter(State::Done);
            } else if (!path.points[size_t(i)].waitFor.empty()) {
                // The gate comes before the shift: at a point that has both, waitGate starts the
                // shift itself once the way is free.
                enter(State::WaitGate);
            } else if (needsShift(i)) {
                // target_ stays on the reached point until the lever has moved, and the flag tells
                // Shift to look one point further for the wanted direction.
                advanceAfterShift_ = true;
                enter(State::Shift);
            } else {
                ++target_;
                enter(State::Drive);
            }
        }
        break;
    case State::Shift: {
        pedals(0, 1);
        steer(0);
        // After a stop the wanted direction is that of the next point; when drive found the wrong
        // gear it is that of target_ itself.
        const bool want = path.points[size_t(std::min<int>(target_ + (advanceAfterShift_ ? 1 : 0),
                                                            int(path.points.size()) - 1))].reverse;
        if (car->reverse() != want) {
            // A press that did not change the gear is repeated after 0.6 s; -1 means no press yet
            // in this state.
            if (lastPress_ < 0 || stateTime_ - lastPress_ > 0.6) {
                pressGearLever(*car);
                lastPress_ = stateTime_;
            }
        } else if (lastPress_ < 0 || stateTime_ - lastPress_ > 0.3) {
            // The lever holds the handbrake briefly after a press; drive on after it.
            if (advanceAfterShift_) ++target_;
            advanceAfterShift_ = false;
            enter(State::Drive);
        }
        break;
    }
    case State::WaitGate: waitGate(*car, dt); break;
    case State::Done:
        pedals(0, 1);
        steer(0);
        break;
    }
}

void Autopilot::pressGearLever(VehicleController& car) {
    if (hands) {
        if (!hands->pressGearLever()) Log::warning("Autopilot: no gear lever in the scene");
        return;
    }
    if (SceneObject* o = findObject("gearbtn"))
        if (auto* b = o->get<Button>(); b && b->press()) return;
    // No lever button: move the lever bar and stop the car, as the button does.
    if (SceneObject* o = findObject("gearbar"))
        if (auto* bar = o->get<ScrollBar>()) {
            // The bar jumps to the opposite end: 1 becomes 0, and 0.3 becomes 1.
            bar->setValue(bar->value() >= 0.5f ? 0.0f : 1.0f);
            if (Rigidbody* rb = car.body()) rb->setVelocity(Vec3(0.0f));
            car.currentSpeed = 0;
            return;
        }
    Log::warning("Autopilot: no gear lever in the scene");
}

// Proportional control on the speed error in km/h, with a coasting band of 1 km/h above the target
// so gas and brake do not alternate. At 10 with a target of 14 the gas is 0.12 + 0.48 = 0.6; at 3
// too fast the brake is 0.45.
void Autopilot::pedalsFor(VehicleController& car, float targetKmh, bool reverse) {
    const float along = reverse ? -car.currentSpeed : car.currentSpeed;
    const float err = targetKmh - along;
    if (err >= 0) {
        pedals(std::clamp(0.12f + 0.12f * err, 0.0f, 1.0f), 0);
    } else if (err > -1.0f) {
        pedals(0, 0);
    } else {
        pedals(0, std::clamp(-0.15f * err, 0.0f, 1.0f));
    }
}

void Autopilot::drive(VehicleController& car) {
    const auto& pts = path.points;
    const VehicleTuning& t = car.tuning;
    const SceneObject& o = car.object();
    const Vec2 pos = flat(o.position());
    const Vec2 h = unit(flat(o.forward()));
    const Vec2 r = unit(flat(o.right()));
    const bool rev = pts[size_t(target_)].reverse;

    if (car.reverse() != rev) {
        advanceAfterShift_ = false;
        enter(State::Shift);
        return;
    }

    // Pass through points that are no stop as soon as the car is level with them.
    while (!isStopPoint(target_)) {
        Vec2 a = flat(legStart(target_)), b = flat(pts[size_t(target_)].position);
        Vec2 seg = b - a;
        float len2 = std::max(glm::dot(seg, seg), 1e-6f);
        float u = glm::dot(pos - a, seg) / len2;
        // A point also counts as passed within 1 m, which lets the car round a corner without
        // touching it: on a 10 m leg, a car 9.2 m along moves on.
        if (u < 1.0f && glm::distance(pos, b) > 1.0f) break;
        ++target_;
    }
    const int stop = [&] {
        int j = target_;
        while (!isStopPoint(j)) ++j;
        return j;
    }();

    // Remaining path length to the stop point, and slow-downs for the corners on the way.
    const float wheelbase = t.wheelMounts[0].z - t.wheelMounts[2].z;
    // The plan stays 2 km/h under the car's own top speed, but not below 2: a maxSpeed of 10 turns
    // a cruise of 14 into 8.
    const float base = std::min(rev ? reverseSpeed : cruiseSpeed, std::max(2.0f, car.maxSpeed - 2.0f));
    float speed = base;
    float dist = glm::distance(pos, flat(pts[size_t(target_)].position));
    {
        Vec2 a = flat(legStart(target_)), b = flat(pts[size_t(target_)].position);
        // Once past the stop point along its leg, the distance counts as none.
        if (target_ == stop && glm::dot(pos - b, b - a) > 0) dist = 0;
    }
    float ahead = dist;
    for (int j = target_; j < stop; ++j) {
        const Corner& k = corner(j, flat(legStart(j)), flat(pts[size_t(j)].position), flat(pts[size_t(j + 1)].position));
        // Sharper turns get a lower speed, down to 35 % of base from about 82 degrees on. With
        // base 14 km/h, a 45 degree corner is taken at about 9 km/h and a right angle at 4.9.
        float vc = base * std::clamp(1.0f - k.turn / (kPi * 0.7f), 0.35f, 1.0f) / 3.6f;
        // This is the highest speed from which braking at kDecel still reaches vc at the corner,
        // by v^2 = vc^2 + 2ad. Two metres before a 4.9 km/h corner it allows about 10 km/h.
        speed = std::min(speed, std::sqrt(vc * vc + 2 * kDecel * ahead) * 3.6f);
        ahead += k.next;
    }
    const float total = ahead;
    // Braking is planned to end 0.1 m early, and the kCreep floor keeps the car rolling until
    // stopTolerance is met. With 1.1 m left the limit is about 6.2 km/h.
    speed = std::min(speed, std::max(kCreep, std::sqrt(2 * kDecel * std::max(0.0f, total - 0.1f)) * 3.6f));

    if (total <= stopTolerance) {
        enter(State::Stopping);
        pedals(0, 1);
        return;
    }

    // Pure pursuit about the rear axle, which moves along the car's heading both ways.
    const Vec2 ref = pos + h * t.wheelMounts[2].z;
    const float v = std::abs(car.currentSpeed) / 3.6f;
    // Looking further ahead at speed smooths the steering: 1.8 m at rest, about 3.7 m at 14 km/h,
    // and at most 5 m.
    const float look = std::clamp(1.8f + 0.5f * v, 1.8f, 5.0f);
    Vec2 goal;
    {
        // Walk `look` metres on from the projection of the reference point onto the leg.
        int j = target_;
        Vec2 a = flat(legStart(j)), b = flat(pts[size_t(j)].position);
        Vec2 seg = b - a;
        float len = std::max(glm::length(seg), 1e-4f);
        float u = std::clamp(glm::dot(ref - a, seg) / (len * len), 0.0f, 1.0f);
        Vec2 p = a + seg * u;
        float left = look;
        while (true) {
            float rest = glm::distance(p, b);
            if (left <= rest || j >= stop) {
                // Past the stop point the leg's line is followed on, so the car ends straight.
                goal = p + unit(b - a) * left;
                break;
            }
            // The rest of this leg is used up and the walk goes on from its end: with 3 m to look
            // and 1 m left, the goal lies 2 m into the next leg.
            left -= rest;
            ++j;
            p = b;
            a = b;
            b = flat(pts[size_t(j)].position);
        }
    }
    const Vec2 d = goal - ref;
    // The floor keeps a goal very close to the rear axle from dividing by almost zero below.
    const float ld = std::max(glm::length(d), 0.5f);
    // In reverse the angle is measured from the tail with the sides swapped, so a goal on the
    // car's left gives a positive alpha. Negating delta afterwards steers left for it, as when
    // driving forward.
    float alpha = rev ? std::atan2(glm::dot(d, -r), glm::dot(d, -h)) : std::atan2(glm::dot(d, r), glm::dot(d, h));
    // This is the wheel angle whose arc passes from the rear axle through the goal. For a 2.5 m
    // wheelbase, alpha 0.3 and a goal 4 m away it is about 20 degrees.
    float delta = std::atan(2.0f * wheelbase * std::sin(alpha) / ld);
    if (rev) delta = -delta;
    steer(std::clamp(delta / glm::radians(t.maxSteerDegrees), -1.0f, 1.0f));

    // A big heading error means a tight turn: take it slowly.
    if (std::abs(alpha) > 0.6f) speed = std::min(speed, std::max(kCreep, base * 0.5f));
    pedalsFor(car, speed, rev);

    // Only unbroken time counts: one update with less gas or more speed sets it back to 0.
    if (gas_ > 0.3f && std::abs(car.currentSpeed) < 0.5f) {
        stuckFor_ += Time::deltaTime();
        if (stuck() && !stuckReported_) {
            stuckReported_ = true;
            Log::warning("Autopilot: blocked on the way to point " + std::to_string(target_));
        }
    } else {
        stuckFor_ = 0;
    }
}

// Works in lane axes with the origin at from: u runs along the lane and s across it. Each collider
// is reduced to its bounds in those axes, so one standing at an angle can block the lane with its
// bounds alone.
bool Autopilot::laneClear(const SceneObject& gate, Vec3 from, Vec3 to, float width, float height, float* reach) {
    Vec2 a = flat(from), u = unit(flat(to) - a);
    Vec2 s(-u.y, u.x);
    float len = glm::distance(flat(to), a);
    float hw = width * 0.5f + 0.3f;
    bool clear = true;
    float far = 0;
    auto check = [&](const SceneObject& obj, auto& self) -> void {
        // An inactive object is skipped together with its children, so a gate that is switched off
        // leaves the lane clear.
        if (!obj.activeInHierarchy()) return;
        for (const auto& comp : obj.components()) {
            if (!(comp->hooks() & Component::kColliderKind)) continue;  // no cast for the others
            auto* c = componentCast<BoxCollider>(comp.get());
            if (!c || c->trigger() || !c->enabled()) continue;
            const Mat4& m = obj.localToWorld();
            // The corners through the matrix, term for term as m * Vec4(corner, 1) sums them:
            // each column's two products made once.
            const Vec3 centre = c->center(), half = c->size() * 0.5f;
            const Vec4 cx[2] = {m[0] * (centre.x - half.x), m[0] * (centre.x + half.x)};
            const Vec4 cy[2] = {m[1] * (centre.y - half.y), m[1] * (centre.y + half.y)};
            const Vec4 cz[2] = {m[2] * (centre.z - half.z) + m[3], m[2] * (centre.z + half.z) + m[3]};
            Vec3 lo(1e9f), hi(-1e9f);
            for (int k = 0; k < 8; ++k) {
                // The three bits of k pick the low or high side per axis: k = 5 takes high x, low
                // y and high z.
                Vec3 w = Vec3((cx[k & 1] + cy[(k >> 1) & 1]) + cz[(k >> 2) & 1]);
                Vec3 q(glm::dot(flat(w) - a, u), w.y, glm::dot(flat(w) - a, s));
                lo = glm::min(lo, q);
                hi = glm::max(hi, q);
            }
            // Heights are measured from world height 0. For a car 2 m wide hw is 1.3, so a box
            // that starts 1.2 m to the side still blocks, while a bar raised 0.2 m above the car's
            // height does not.
            bool overlap = hi.x > -0.5f && lo.x < len + 0.5f && hi.z > -hw && lo.z < hw && hi.y > 0.05f &&
                           lo.y < height + 0.2f;
            if (overlap) clear = false;
            far = std::max(far, hi.x);
        }
        for (SceneObject* ch : obj.children()) self(*ch, self);
    };
    check(gate, check);
    if (reach) *reach = far;
    return clear;
}

void Autopilot::waitGate(VehicleController& car, float dt) {
    pedals(0, 1);
    const int i = target_;
    const auto& pts = path.points;
    auto go = [&] {
        if (needsShift(i)) {
            advanceAfterShift_ = true;
            enter(State::Shift);
        } else {
            ++target_;
            enter(State::Drive);
        }
    };
    SceneObject* gate = findObject(pts[size_t(i)].waitFor);
    if (!gate) {
        Log::warning("Autopilot: no gate named " + pts[size_t(i)].waitFor + "; driving on");
        go();
        return;
    }
    // Stopping enters this state only short of the last point, so the point at i + 1 exists.
    const VehicleTuning& t = car.tuning;
    float reach = 0;
    const bool clear =
        laneClear(*gate, pts[size_t(i)].position, pts[size_t(i + 1)].position, t.width, t.height, &reach);
    if (!clear) {
        // A clear spell is kept as the window only if the gate was seen in the lane before it; the
        // one running on arrival began at an unknown time.
        if (gateClearFor_ > 0 && gateSeen_) gateWindow_ = gateClearFor_;
        gateSeen_ = true;
        gateClearFor_ = 0;
    } else {
        gateClearFor_ += dt;
    }
    // Time from standing until the tail is past the gate, pulling away at about kPull.
    constexpr float kPull = 2.0f;
    const float cruise = cruiseSpeed / 3.6f;
    // The car's position must go past the far end of the gate by half a length, plus 0.3 m, before
    // the tail is through.
    const float dist = reach + t.length * 0.5f + 0.3f;
    const float accelDist = cruise * cruise / (2 * kPull);
    // Allows 0.4 s to start, then acceleration up to cruise and steady driving. At 14 km/h the
    // acceleration takes 3.8 m, so 8 m needs 0.4 + 1.9 + 1.1, about 3.4 s; with a window of 8 s
    // the car may leave during the first 4.6 s.
    const float need = 0.4f + (dist <= accelDist ? std::sqrt(2 * dist / kPull)
                                                 : cruise / kPull + (dist - accelDist) / cruise);
    // Go once a whole clear spell has been seen and what is left of the current one
    // (assumed as long) is enough; a gate that stays out of the lane for long is open.
    bool roomy = clear && gateWindow_ > 0 && gateWindow_ - gateClearFor_ >= need;
    bool open = clear && gateWindow_ < 0 && gateClearFor_ >= kOpenFor;
    if (roomy || open) go();
    else if (stateTime_ > gateWaitLimit) {
        Log::warning("Autopilot: gate " + pts[size_t(i)].waitFor + " never opened; driving on");
        go();
    }
}

}  // namespace ts::vehicle
