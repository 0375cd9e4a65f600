/*
 * Checks a course as plain geometry. checkCourse() first applies the run-time changes to a copy,
 * then place() flattens the prop trees and the fence into one list of world-space pieces.
 * colliderBox() turns those into boxes, which are sorted into solid props, zones and moving gates,
 * and the biggest car is swept along the path against them. Findings collect as text in one
 * report, and a few defects that leave nothing to measure end the check early. The level rules
 * here also steer the generator, so a change to them affects the courses written as well as the
 * check.
 */
#include "tools/coursedata/CourseCheck.h"

#include <functional>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/coursedata/Sweep.h"

namespace ts::content {

namespace {

using glm::mat4;
using glm::vec2;
using glm::vec3;
using glm::vec4;

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

std::string fmt(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

// Scale applies first, then yaw, then the move, so a child's offset is turned and scaled by its
// parent once place() multiplies the matrices.
mat4 localMatrix(const PropData& p) {
    mat4 m = glm::translate(mat4(1.0f), p.pos);
    m = glm::rotate(m, glm::radians(p.yaw), vec3(0, 1, 0));
    return glm::scale(m, p.scale);
}

// Turns a local box into an upright world box whose footprint is a turned rectangle in x and z.
// The lengths of the transformed axes carry the scale: a size of 1 under a scale of 2 gives hu =
// 0.5 * 2 = 1. The height needs the y axis alone because localMatrix() only yaws.
Box2 worldBox(const mat4& m, vec3 centre, vec3 size) {
    vec3 c = vec3(m * vec4(centre, 1));
    vec3 ax = vec3(m * vec4(1, 0, 0, 0)), ay = vec3(m * vec4(0, 1, 0, 0)), az = vec3(m * vec4(0, 0, 1, 0));
    Box2 b;
    b.c = {c.x, c.z};
    vec2 fx(ax.x, ax.z), fz(az.x, az.z);
    b.u = glm::length(fx) > 1e-6f ? glm::normalize(fx) : vec2(1, 0);
    b.v = glm::length(fz) > 1e-6f ? glm::normalize(fz) : vec2(0, 1);
    b.hu = size.x * 0.5f * glm::length(fx);
    b.hv = size.z * 0.5f * glm::length(fz);
    float hy = size.y * 0.5f * glm::length(ay);
    b.y0 = c.y - hy;
    b.y1 = c.y + hy;
    return b;
}

// A prop placed in the world.
struct Placed {
    const PropData* p = nullptr;
    mat4 world{1.0f};
    std::vector<std::string> gates;  // names of the moving gate and its ancestors, when inside one
    bool ground = false;             // the course's ground or below it
    bool endPoint = false;
    bool isRod = false;
};

// Flattens a prop tree depth first, multiplying matrices on the way down. chain holds the
// ancestors' names. From a moving pole or plank downwards each entry stores its full chain, so a
// pole in a group gets "PoleGate (1)" and "pole (3)", and a path point may wait for either name.
// Children of an inactive prop are left out.
void place(const std::vector<PropData>& props, const mat4& parent, std::vector<std::string> chain, bool inGate,
           bool inGround, std::vector<Placed>& out) {
    for (const auto& p : props) {
        Placed x;
        x.p = &p;
        x.world = parent * localMatrix(p);
        std::vector<std::string> names = chain;
        names.push_back(p.name);
        bool gate = inGate || p.moveup || p.plank;
        if (gate) x.gates = names;
        x.ground = inGround || (chain.empty() && p.name == "Ground");
        x.endPoint = p.tag == "EndPoint";
        x.isRod = contains(p.name, "kw_barriers_rod");
        out.push_back(x);
        if (p.active) place(p.children, x.world, names, gate, x.ground, out);
    }
}

// Solid collider of a placed prop, from above.
bool colliderBox(const Placed& x, Box2& b) {
    const PropData& p = *x.p;
    if (p.collider == ColliderKind::Box) {
        b = worldBox(x.world, p.boxCenter, p.boxSize);
        return true;
    }
    if (p.collider == ColliderKind::Mesh) {
        vec3 lo, hi;
        meshBounds(p, lo, hi);
        b = worldBox(x.world, (lo + hi) * 0.5f, hi - lo);
        return true;
    }
    return false;
}

Box2 meshBox(const Placed& x) {
    vec3 lo, hi;
    meshBounds(*x.p, lo, hi);
    return worldBox(x.world, (lo + hi) * 0.5f, hi - lo);
}

// d is in world units but p.pos is in the parent's, hence the division: lowering by 0.4 under a
// parent scaled by 2 takes 0.2 off pos.y. parentScaleY is the product of the ancestors' y scales
// and must not be zero.
void lowerBy(PropData& p, float d, float parentScaleY) { p.pos.y -= d / parentScaleY; }

// Works in place from the top down. The collider rebuild comes first, so the name rules and the
// recursion into children see the rebuilt boxes. An inactive prop is skipped with its whole
// subtree.
void adjustProps(std::vector<PropData>& props, int level, float parentScaleY) {
    for (auto& p : props) {
        if (!p.active) continue;
        if (p.checkColliders) {
            // Clears the group and its active descendants; only direct children get a new box
            // afterwards, so the reflector inside a stand ends up without a collider. It is a
            // std::function because the lambda calls itself.
            std::function<void(PropData&)> strip = [&](PropData& q) {
                q.collider = ColliderKind::None;
                q.trigger = false;
                for (auto& ch : q.children)
                    if (ch.active) strip(ch);
            };
            strip(p);
            for (auto& ch : p.children) {
                if (ch.shape == Shape::Empty) continue;
                vec3 lo, hi;
                meshBounds(ch, lo, hi);
                ch.collider = ColliderKind::Box;
                ch.boxSize = hi - lo;
                ch.boxCenter = (lo + hi) * 0.5f;
            }
        }
        if (barriersLowered(level)) {
            if (contains(p.name, "kw_barriers_rod")) lowerBy(p, 0.4f, parentScaleY);
            if (contains(p.name, "kw_barriers_stand_white")) lowerBy(p, 0.5f, parentScaleY);
        }
        if (contains(p.name, "Cube_001 (1)")) lowerBy(p, 1.5f, parentScaleY);
        if (contains(p.name, "Cylinder") && p.plank) lowerBy(p, 0.8f, parentScaleY);
        if (contains(p.name, "cone_02")) {
            p.scale = {0.9359494f, 1.267743f, 0.9359494f};
            if (p.collider == ColliderKind::Box) p.boxSize.z = 0.8f;
        }
        if (contains(p.name, "cone_04") && p.collider == ColliderKind::Box) p.boxSize += vec3(0.5f);
        if (p.moveup && p.collider == ColliderKind::Box) p.boxSize.y = std::max(p.boxSize.y - 0.5f, 0.01f);
        adjustProps(p.children, level, parentScaleY * p.scale.y);
    }
}

struct Leg {
    vec2 a, b;
    bool reverse;
    int index;  // path point it ends at
};

}  // namespace

// Levels 69 and 77 are lowered, 70 to 76 are not. The generator raises its barriers by this same
// test, so the two cancel out.
bool barriersLowered(int level) {
    if (level < 40) return false;
    return !((level >= 70 && level <= 76) || (level >= 84 && level <= 86));
}

std::optional<EName> courseEnvironment(int level) {
    auto in = [level](int first, int last) { return level >= first && level <= last; };
    if (in(11, 20) || in(81, 85)) return EName::Forest;
    if (in(56, 65) || in(91, 100)) return EName::Snow;
    return std::nullopt;
}

// The snow test comes first, so level 57, which also divides by 3, gets ice and not a wet patch.
// Forest levels follow the rule of three: 12 is wet, 13 has none.
std::optional<MirrorPatch::Kind> courseMirror(int level) {
    if (courseEnvironment(level) == EName::Snow) return MirrorPatch::Kind::Ice;
    if (level % 3 == 0) return MirrorPatch::Kind::Wet;
    return std::nullopt;
}

// The caller's authored values stay as they are. Pass authored data only: on a course already
// adjusted the lowerings would apply a second time.
CourseData adjusted(const CourseData& c) {
    CourseData out = c;
    // Group colliders are rebuilt at start, before the fix-up pass.
    adjustProps(out.props, c.level, 1.0f);
    return out;
}

// One call can report several findings. A missing end point, an empty path, a position out of
// reach or a repeated point returns at once, because the legs and the sweep need them;
// minClearance then still holds its initial 1e9.
CheckReport checkCourse(const CourseData& authored, const FleetLimits& fleet) {
    CheckReport rep;
    auto error = [&](const std::string& place, const std::string& reason) { rep.errors.push_back(place + ": " + reason); };
    const CourseData c = adjusted(authored);

    // The dressing is the level's; a course of another setting never carries one.
    if (c.environment != courseEnvironment(c.level)) {
        auto name = [](std::optional<EName> e) { return e ? std::string(environmentName(*e)) : std::string("none"); };
        error(c.environment ? "/environment" : "/", "level " + std::to_string(c.level) + " is dressed " +
                                                       name(courseEnvironment(c.level)) + ", the file says " +
                                                       name(c.environment));
    }

    // The bay the rating grades: room for the biggest car, and the path ends in it.
    {
        const BayData& b = c.bay;
        const std::string at = c.bayAuthored ? "/bay" : "/props (the bay derived from the end point)";
        if (b.size.x < fleet.width || b.size.y < fleet.length)
            error(at, "bay " + fmt(b.size.x) + " x " + fmt(b.size.y) + " cannot hold the biggest car (" +
                          fmt(fleet.width) + " x " + fmt(fleet.length) + ")");
        if (!c.path.empty()) {
            const float a = glm::radians(b.yaw);
            const glm::vec2 d = c.path.back().pos - b.centre;
            // Turns the offset into the bay's own axes, where yaw 0 runs along +Z. At yaw 90 an
            // offset of (3, 0) gives across 0 and along 3, which is held against half the bay's
            // length.
            const float across = d.x * std::cos(a) - d.y * std::sin(a), along = d.x * std::sin(a) + d.y * std::cos(a);
            if (std::abs(across) > b.size.x * 0.5f || std::abs(along) > b.size.y * 0.5f)
                error("/path/" + std::to_string(c.path.size() - 1),
                      "the path ends outside the parking bay (" + fmt(across) + ", " + fmt(along) + " from its centre)");
        }
    }

    // The level's mirror patch, on the ground inside the fence.
    {
        const auto want = courseMirror(c.level);
        const std::string wantText = want ? std::string("one ") + mirrorKindName(*want) + " patch" : "no patch";
        // The count is compared first, so this test reads mirrors[0] only when there is exactly
        // one patch.
        if (c.mirrors.size() != (want ? 1u : 0u) || (want && c.mirrors[0].kind != *want))
            error(c.mirrors.empty() ? "/" : "/mirrors", "level " + std::to_string(c.level) + " has " + wantText +
                                                            ", the file has " + std::to_string(c.mirrors.size()) +
                                                            (c.mirrors.empty() ? "" : std::string(" (") + mirrorKindName(c.mirrors[0].kind) + " first)"));
        const PropData* ground = nullptr;
        for (const auto& p : c.props)
            if (p.name == "Ground") ground = &p;
        for (size_t i = 0; i < c.mirrors.size() && ground; ++i) {
            const MirrorPatch& m = c.mirrors[i];
            const std::string at = "/mirrors/" + std::to_string(i);
            if (m.size.x < kMirrorPatchMin || m.size.y < kMirrorPatchMin || m.size.x > kMirrorPatchMax ||
                m.size.y > kMirrorPatchMax)
                error(at + "/size", "a patch is " + fmt(kMirrorPatchMin) + " to " + fmt(kMirrorPatchMax) +
                                        " m each way, not " + fmt(m.size.x) + " x " + fmt(m.size.y));
            const glm::vec2 half = glm::vec2(ground->size.x * ground->scale.x, ground->size.z * ground->scale.z) * 0.5f -
                                   kBoundaryInset;
            const glm::vec2 mid(ground->pos.x, ground->pos.z);
            const float a = glm::radians(m.yaw);
            const glm::vec2 along(std::sin(a), std::cos(a)), across(std::cos(a), -std::sin(a));
            std::optional<glm::vec2> outside;
            // Visits the four corners, half the size out along the patch's own axes, and keeps the
            // first one that is out, so a patch gives one such error at most.
            for (float u : {-0.5f, 0.5f})
                for (float v : {-0.5f, 0.5f}) {
                    const glm::vec2 corner = m.centre + across * (u * m.size.x) + along * (v * m.size.y);
                    if (!outside && (std::abs(corner.x - mid.x) > half.x || std::abs(corner.y - mid.y) > half.y))
                        outside = corner;
                }
            if (outside)
                error(at, "the patch reaches past the fence (a corner at " + fmt(outside->x) + ", " + fmt(outside->y) +
                              ")");
        }
    }

    // Entries point into c.props and boundary, and the obstacles below point to entries. Both prop
    // lists must therefore outlive this one, and it must be complete before the obstacles are
    // built, since growing it could move its elements.
    std::vector<Placed> all;
    place(c.props, mat4(1.0f), {}, false, false, all);
    const std::vector<PropData> boundary = courseBoundary(c);
    place(boundary, mat4(1.0f), {}, false, false, all);

    // Props where they should stand once adjusted.
    for (const Placed& x : all) {
        const PropData& p = *x.p;
        if (x.ground || p.shape == Shape::Empty) continue;
        Box2 mesh = meshBox(x);
        // A generated rod, 0.15 high and centred at 0.8 once adjusted, spans 0.725..0.875 and
        // passes. One that was lowered by 0.4 without being raised first would reach down to 0.325
        // and fail.
        if (x.isRod) {
            if (mesh.y0 < 0.55f || mesh.y1 > 1.05f)
                error(p.place, "barrier rod spans y " + fmt(mesh.y0) + ".." + fmt(mesh.y1) +
                                   " once adjusted; it should hang between its stands' tops (0.55..1.05)");
        } else if ((p.tag == "fail" && x.gates.empty()) || p.tag == "EndPoint" || p.moveup) {
            if (std::abs(mesh.y0) > 0.06f)
                error(p.place, "stands at y " + fmt(mesh.y0) + " once adjusted instead of on the ground");
        }
        // Both sizes are local, so scale plays no part. On each axis the collider may be from 0.05
        // smaller to 0.45 larger than the mesh, and the first axis outside that is reported.
        // Triggers are exempt because they may reach well past what is drawn.
        if (p.collider == ColliderKind::Box && !p.trigger) {
            vec3 lo, hi;
            meshBounds(p, lo, hi);
            vec3 m = hi - lo;
            for (int i = 0; i < 3; ++i)
                if (p.boxSize[i] < m[i] - 0.05f || p.boxSize[i] > m[i] + 0.45f) {
                    error(p.place + "/box/" + std::to_string(i),
                          "collider size " + fmt(p.boxSize[i]) + " once adjusted does not fit the mesh (" + fmt(m[i]) + ")");
                    break;
                }
        }
        if (p.moveup) {
            Box2 col = worldBox(x.world, p.boxCenter, p.boxSize);
            float sunkTop = col.y1 - (x.world[3].y - p.movedownpoint);
            // Seconds per cycle the pole's top is below the car, at 2 units/s each way.
            float travel = x.world[3].y - p.movedownpoint;
            // The top travels some distance d below the limit and the same d back up, which is 2d
            // at 2 units/s, so d in units equals the time in seconds. With the pole's centre at
            // 1.0, its top at 2.0 and movedownpoint at -6.95, travel is 7.95 and sunk is 7.95 -
            // 1.95 = 6.0 s.
            float sunk = travel - (col.y1 - 0.05f);
            if (sunkTop > -0.05f)
                error(p.place + "/moveup/movedownpoint",
                      "the pole never sinks below the ground (top at " + fmt(sunkTop) + ")");
            else if (sunk < fleet.gateWindow || sunk >= 8.0f)
                error(p.place + "/moveup/movedownpoint",
                      "the pole stays down " + fmt(sunk) + " s a cycle; a car needs " + fmt(fleet.gateWindow) +
                          " s to pass, and the driver takes a gate still for 8 s as open");
        }
    }
    for (const Placed& x : all) {
        const PropData& p = *x.p;
        if (!p.plank) continue;
        // The board is expected as the plank's first child. Its height comes from the collider: a
        // pivot authored at 1.8 and lowered by 0.8 puts a board level with it at 1.0.
        Placed board{&p.children[0], x.world * localMatrix(p.children[0]), {}, false, false, false};
        Box2 b = worldBox(board.world, board.p->boxCenter, board.p->boxSize);
        float mid = (b.y0 + b.y1) * 0.5f;
        if (mid < 0.6f || mid > 1.3f)
            error(p.place, "plank board at height " + fmt(mid) + " once adjusted; it should bar a car (0.6..1.3)");
    }

    // Obstacles the path must keep clear of.
    struct Obstacle {
        Box2 box;
        const Placed* x;
    };
    std::vector<Obstacle> solid, zones, gates;
    const Placed* endPoint = nullptr;
    Box2 endBox;
    // The order of the tests decides where a collider goes. The end point is the goal and not an
    // obstacle, the ground is driven on, and triggers matter only as "gameover" zones. Moving
    // gates are set apart before the height test because they are judged by waiting, not by
    // clearance.
    for (const Placed& x : all) {
        Box2 b;
        if (!colliderBox(x, b)) continue;
        if (x.endPoint) {
            endPoint = &x;
            endBox = b;
            continue;
        }
        if (x.ground) continue;
        if (x.p->trigger) {
            if (x.p->tag == "gameover") zones.push_back({b, &x});
            continue;
        }
        if (!x.gates.empty()) {
            gates.push_back({b, &x});
            continue;
        }
        if (b.y1 < 0.05f || b.y0 > fleet.height + 0.3f) continue;  // under the car or well above it
        solid.push_back({b, &x});
    }
    if (!endPoint) {
        error("/props", "no end point");
        return rep;
    }

    // Legs of the path, from the start pose on.
    std::vector<Leg> legs;
    vec2 prev(c.startPos.x, c.startPos.z);
    if (c.path.empty()) {
        error("/path", "no path");
        return rep;
    }
    // Written as a negated "within reach" so that a NaN coordinate, for which the comparisons are
    // false, counts as outside too.
    auto outside = [](vec2 p) { return !(std::fabs(p.x) <= kCourseReach && std::fabs(p.y) <= kCourseReach); };
    if (outside(prev)) {
        error("/start/pos", "more than " + fmt(kCourseReach) + " m from the course centre");
        return rep;
    }
    for (size_t i = 0; i < c.path.size(); ++i) {
        const PathPoint& pt = c.path[i];
        if (outside(pt.pos)) {
            error("/path/" + std::to_string(i), "more than " + fmt(kCourseReach) + " m from the course centre");
            return rep;
        }
        // A leg without length has no direction; the normalising and the divisions by leg length
        // further down rely on this test.
        if (glm::distance(prev, pt.pos) < 0.05f) {
            error("/path/" + std::to_string(i), "point repeats the one before it");
            return rep;
        }
        legs.push_back({prev, pt.pos, pt.reverse, int(i)});
        rep.pathLength += glm::distance(prev, pt.pos);
        if (pt.reverse) ++rep.reverseLegs;
        if (!pt.waitFor.empty()) ++rep.gates;
        prev = pt.pos;
    }
    {
        float yaw = glm::radians(c.startYaw);
        vec2 fwd(std::sin(yaw), std::cos(yaw));
        vec2 d = glm::normalize(legs[0].b - legs[0].a);
        if (legs[0].reverse) d = -d;
        if (glm::dot(fwd, d) < std::cos(glm::radians(20.0f)))
            error("/path/0", "the first leg leaves the start pose at an angle");
    }
    // Points where the car stops are exempt from the bend limits: the last one, a wait, or a swap
    // between forwards and reverse. The first test also keeps path[i + 1] in range.
    auto isStop = [&](size_t i) {
        return i + 1 >= c.path.size() || !c.path[i].waitFor.empty() || c.path[i].reverse != c.path[i + 1].reverse;
    };
    for (size_t i = 0; i + 1 < c.path.size(); ++i) {
        if (isStop(i)) continue;
        vec2 a = legs[i].b - legs[i].a, b = legs[i + 1].b - legs[i + 1].a;
        float la = glm::length(a), lb = glm::length(b);
        // Rounding can push the cosine just past 1, where acos would give NaN; the clamp prevents
        // that.
        float turn = std::acos(std::clamp(glm::dot(a / la, b / lb), -1.0f, 1.0f));
        if (turn < 1e-3f) continue;
        // Radius of the circle on which a chord as long as the shorter leg turns by this angle.
        // Two legs of 1.74 m at 10 degrees give 1.74 / (2 * sin 5°), about 10 m. Near-straight
        // points have left above, so the sine is not zero.
        float r = std::min(la, lb) / (2 * std::sin(turn / 2));
        if (turn > glm::radians(25.0f) || r < fleet.minTurnRadius)
            error("/path/" + std::to_string(i), "bend of " + fmt(glm::degrees(turn)) + " degrees, radius " + fmt(r) +
                                                    " m is too tight (at least " + fmt(fleet.minTurnRadius) + " m)");
    }

    // Sweep the biggest car along the path.
    const float L = fleet.length, half = fleet.width * 0.5f;
    PathSweep sweep(c.startPos, c.path, fleet, &endBox);
    if (sweep.endedEarly())
        error("/path/" + std::to_string(sweep.samples().back().leg + 1),
              "the car touches the end point before the last leg");
    for (const Obstacle& o : solid) {
        float d = sweep.distanceTo(o.box);
        rep.minClearance = std::min(rep.minClearance, d);
        if (d < fleet.clearance)
            error(o.x->p->place, "only " + fmt(d) + " m from the biggest car on the path (at least " +
                                     fmt(fleet.clearance) + ")");
    }
    for (const Obstacle& o : zones) {
        float d = sweep.distanceTo(o.box, 40);
        if (d < fleet.zoneClearance)
            error(o.x->p->place, "\"gameover\" zone only " + fmt(d) + " m from the car on the path");
    }
    // A leg that crosses a moving gate starts at a point that waits for it.
    std::set<std::pair<const Placed*, int>> told;
    for (const auto& s : sweep.samples()) {
        for (const Obstacle& o : gates) {
            if (!PathSweep::within(s, o.box, 0.3f)) continue;
            // Leg k starts at path point k - 1, so that point's waitFor counts. Leg 0 starts at
            // the start pose, which has no waitFor.
            const std::string wait = s.leg == 0 ? std::string() : c.path[size_t(s.leg - 1)].waitFor;
            bool covered = std::find(o.x->gates.begin(), o.x->gates.end(), wait) != o.x->gates.end();
            if (!covered && told.insert({o.x, s.leg}).second)
                error("/path/" + std::to_string(s.leg), "the leg crosses the moving gate \"" + o.x->gates.front() +
                                                            "\" without waiting for it at the point before");
        }
    }
    // Standing at a wait point: out of the lane of the gate it waits for.
    for (size_t k = 0; k < legs.size(); ++k) {
        const std::string& wait = c.path[k].waitFor;
        if (wait.empty()) continue;
        vec2 dir = glm::normalize(legs[k].b - legs[k].a);
        Box2 standing = carBox(legs[k].b, legs[k].reverse ? -dir : dir, 0.5f * L, 0.5f * L, half);
        for (const Obstacle& o : gates)
            if (std::find(o.x->gates.begin(), o.x->gates.end(), wait) != o.x->gates.end() &&
                distance(standing, o.box) < 0.5f)
                error("/path/" + std::to_string(k), "the car waits inside the lane of the gate it waits for");
    }
    // The shortest car reaches the end point 0.3 m before its last stop.
    {
        const Leg& leg = legs.back();
        vec2 dir = glm::normalize(leg.b - leg.a);
        vec2 fwd = leg.reverse ? -dir : dir;
        // The car's centre follows the path, so with a length of 3.8 the end point has to begin
        // within 1.9 - 0.3 = 1.6 m of the last path point.
        Box2 shortCar = carBox(leg.b - dir * 0.3f, fwd, 0.5f * fleet.shortest, 0.5f * fleet.shortest, half);
        if (!overlaps(shortCar, endBox))
            error("/path/" + std::to_string(leg.index), "the path ends short of the end point");
    }
    // From level 3 on the course asks for driving: straight ahead from the start, a car
    // (a narrow one, to be sure) meets an obstacle, the fence or a forbidden zone before
    // it could touch the end point.
    if (c.level >= kFirstLevelThatTurns) {
        float yaw = glm::radians(c.startYaw);
        vec2 fwd(std::sin(yaw), std::cos(yaw)), at(c.startPos.x, c.startPos.z);
        bool blocked = false, reached = false;
        // Moves the car on by 0.25 m until it is blocked or arrives. Being blocked outranks
        // touching the end point in the same step. Moving gates do not count as blocking, since
        // they open; the distance cap ends the loop when nothing is met.
        for (float t = 0; t < 2 * kCourseReach && !blocked && !reached; t += 0.25f) {
            Box2 car = carBox(at + fwd * t, fwd, 1.9f, 1.9f, 0.6f);
            for (const Obstacle& o : solid) blocked = blocked || overlaps(car, o.box);
            for (const Obstacle& o : zones) blocked = blocked || overlaps(car, o.box);
            reached = !blocked && overlaps(car, endBox);
        }
        if (reached) error("/start", "driving straight ahead from the start reaches the end point");
    }
    // No solid prop was measured, so the initial 1e9 is still there and 0 is reported instead.
    if (rep.minClearance > 1e8f) rep.minClearance = 0;
    return rep;
}

}  // namespace ts::content
