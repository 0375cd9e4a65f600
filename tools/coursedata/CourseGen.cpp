/*
 * Lays out a course from a level number and a seed, writes it as JSON text and tries further seeds
 * until the checker accepts one. Gen moves along a centre line section by section, noting path
 * points, spans, bends and gates; rails and extras are then placed from those notes, and finish()
 * centres the result and prints it. generateAttempt() parses the text, adds the bay and any
 * mirror, and checks the final text, so what is judged is what is written. Gen's random draws come
 * from one sequence, so adding or reordering a draw changes what is drawn after it.
 */
#include "tools/coursedata/CourseGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace ts::content {

namespace {

using json = nlohmann::ordered_json;
using glm::dvec2;

constexpr double kPi = 3.14159265358979323846;

// splitmix64: the same numbers on every platform. Draw one number per statement:
// the order in which a call's arguments are worked out is not fixed.
struct Rng {
    uint64_t s;
    uint64_t next() {
        s += 0x9E3779B97F4A7C15ull;
        uint64_t z = s;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The top 53 bits divided by 2 to the power 53 give a fraction from 0 up to but not including
    // 1, so chance(1) is true and chance(0) false whatever is drawn. Both still use up a draw.
    double uniform(double a, double b) { return a + (b - a) * double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Both ends are included: range(0, 9) has ten outcomes. b must not be below a, since b = a - 1
    // would divide by zero.
    int range(int a, int b) { return a + int(next() % uint64_t(b - a + 1)); }
    bool chance(double p) { return uniform(0, 1) < p; }
};

// A small negative such as -0.004 rounds to minus zero, which would be written as -0.0; the
// comparison turns it into plain zero.
double r2(double v) {
    double r = std::round(v * 100) / 100;
    return r == 0 ? 0.0 : r;
}
json v3(double x, double y, double z) { return json::array({r2(x), r2(y), r2(z)}); }

// Yaw 0 looks along +Z and 90 along +X, and the y of a dvec2 holds world z. rightOf() gives +X at
// yaw 0 and -Z at yaw 90; yawOf() undoes fwdOf().
dvec2 fwdOf(double yawDeg) {
    double a = yawDeg * kPi / 180;
    return {std::sin(a), std::cos(a)};
}
dvec2 rightOf(double yawDeg) {
    double a = yawDeg * kPi / 180;
    return {std::cos(a), -std::sin(a)};
}
double yawOf(dvec2 d) { return std::atan2(d.x, d.y) * 180 / kPi; }
double lerp(double a, double b, double t) { return a + (b - a) * t; }

enum class Style { Cones, Drums, Barriers, Walls };

// A sample of the centre line. s is the distance from the start and grows along line_, which the
// search in at() relies on.
struct LinePoint {
    dvec2 p;
    double yaw;
    double s;
};

struct Arc {
    double s0, s1;
    int outer;  // side (+1 right, -1 left) the car swings out to
    double extra;
};

// A stretch of lane that rails() lines on both sides unless one is switched off. extraRight and
// extraLeft move a whole side outwards; where a bend asks for more room, the larger of the two
// applies.
struct Span {
    double s0, s1;
    Style style;
    bool right = true, left = true;
    double extraRight = 0, extraLeft = 0;
    bool curved = false;
};

// One object builds one course: build() moves the current position and fills the lists, and
// nothing resets them.
class Gen {
public:
    Gen(int level, uint64_t seed, const FleetLimits& fleet) : level_(level), rng_{seed}, fleet_(fleet) {
        // Level 1 gives 0 and level 100 gives 1; lerp() turns this into bend radii and gate times.
        d_ = (level - 1) / 99.0;
        W_ = fleet.width;
        L_ = fleet.length;
        // Room each side of the widest car: generous at first, 1.3 m at the hardest.
        clear_ = std::round((2.6 - 1.3 * d_) * 20) / 20;
        // Distance from the centre line to the inner face of the rails: half a car, the clearance
        // and 0.25 to spare. For a car 2 m wide that is 3.85 at level 1 and 2.55 at level 100.
        base_ = W_ / 2 + clear_ + 0.25;
        lowered_ = barriersLowered(level);
        props_ = json::array();
    }

    std::string build() {
        // Up the yard along +Z; turns go off to a side and back (see turn()), so the
        // course never crosses itself.
        line_.push_back({p_, yaw_, 0});
        straight(rng_.uniform(9, 12), Style::Cones);

        // Integer division makes these counts rise in steps: a second pole gate comes at level 55,
        // a second plank gate at level 70.
        int sections = 2 + level_ / 34 + rng_.range(0, 1);
        int poles = level_ < 5 ? 0 : 1 + (level_ - 5) / 50;
        int planks = level_ < 10 ? 0 : 1 + (level_ - 10) / 60;
        std::vector<int> plan;  // 0 straight, 1 turn, 2 s-bend, 3 pole gate, 4 plank gate
        // A section is a turn in 45% of cases, an s-bend in 0.55 * 0.4 = 22%, and otherwise a
        // straight.
        for (int i = 0; i < sections; ++i) plan.push_back(rng_.chance(0.45) ? 1 : rng_.chance(0.4) ? 2 : 0);
        for (int i = 0; i < poles; ++i) plan.push_back(3);
        for (int i = 0; i < planks; ++i) plan.push_back(4);
        // Shuffled by hand with the course's own generator, because std::shuffle may order things
        // differently from one standard library to another.
        for (size_t i = plan.size(); i > 1; --i) std::swap(plan[i - 1], plan[size_t(rng_.range(0, int(i) - 1))]);

        for (int kind : plan) {
            switch (kind) {
            case 0: {
                double len = rng_.uniform(5, 10);
                straight(len, style());
                break;
            }
            case 1: turn(); break;
            case 2: sbend(); break;
            case 3: poleGate(); break;
            case 4:
                // The board lies along X, so the lane has to run along Z here. Between sections
                // the heading is 0 or 90 to either side, and one turn() brings a sideways heading
                // back to 0.
                if (std::abs(yaw_) > 1) turn();
                plankGate();
                break;
            }
            double gap = rng_.uniform(2.5, 4);
            straight(gap, style());
        }
        // Between levels 20 and 59 the chance climbs from 0.3 and is 0.65 at level 40. Outside
        // that range the answer is fixed and no number is drawn.
        bool reverse = level_ >= 60 || (level_ >= 20 && rng_.chance(0.3 + 0.7 * (level_ - 20) / 40.0));
        if (reverse) reverseBay();
        else forwardBay();

        // Rails and extras need the finished spans, gaps and bends and the end distance set by the
        // bay. finish() comes last because it shifts what has been placed.
        rails();
        extras();
        return finish();
    }

private:
    // ---- the centre line ----
    void sample() { line_.push_back({p_, yaw_, s_}); }

    void point(dvec2 p, bool reverse = false, const std::string& wait = {}) {
        json pt = json::array({r2(p.x), r2(p.y)});
        json opt = json::object();
        if (reverse) opt["reverse"] = true;
        if (!wait.empty()) opt["waitFor"] = wait;
        if (!opt.empty()) pt.push_back(opt);
        path_.push_back(pt);
    }

    // Moves straight ahead in steps of at most 0.25 m. Each step is worked out from the starting
    // point, so rounding does not add up along the way.
    void advance(double len, bool samples = true) {
        dvec2 f = fwdOf(yaw_);
        int n = std::max(1, int(std::ceil(len / 0.25)));
        dvec2 p0 = p_;
        double s0 = s_;
        for (int i = 1; i <= n; ++i) {
            p_ = p0 + f * (len * i / n);
            s_ = s0 + len * i / n;
            if (samples) sample();
        }
    }

    void straight(double len, Style st) {
        double s0 = s_;
        advance(len);
        point(p_);
        spans_.push_back({s0, s_, st});
    }

    // Turns by deg (positive: right) on radius R, points every 10 degrees.
    void arc(double deg, double R, Style st) {
        int side = deg > 0 ? 1 : -1;
        dvec2 centre = p_ + rightOf(yaw_) * (R * side);
        double yaw0 = yaw_, s0 = s_;
        int n = int(std::ceil(std::abs(deg) / 2));
        int pts = std::max(1, int(std::ceil(std::abs(deg) / 10)));
        int nextPt = 1;
        for (int i = 1; i <= n; ++i) {
            yaw_ = yaw0 + deg * i / n;
            p_ = centre - rightOf(yaw_) * (R * side);
            s_ = s0 + R * std::abs(deg) * kPi / 180 * i / n;
            sample();
            // Spreads the path points over the samples and puts one on the last. 90 degrees gives
            // n = 45 and pts = 9, a point at each 5th sample; 25 degrees gives 13 and 3, so
            // samples 4, 9 and 13.
            if (i == int(std::lround(double(n) * nextPt / pts))) {
                point(p_);
                ++nextPt;
            }
        }
        // Drops what rounding has left over, so it does not build up from bend to bend.
        yaw_ = std::round(yaw_ * 1000) / 1000;
        Span sp{s0, s_, st};
        sp.curved = true;
        spans_.push_back(sp);
        // The car swings out on the side away from the bend's centre, hence -side: a right turn
        // needs the room on the left.
        arcs_.push_back({s0, s_, -side, swingExtra(R)});
    }

    // How much further out than its width the biggest car reaches on a bend of radius R.
    double swingExtra(double R) const {
        // Distance from the bend's centre to a front corner 0.8 * L_ ahead, less that of the car's
        // side. With R = 10 and a car of 2 x 5.6 m this is sqrt(11^2 + 4.48^2) - 11 = 0.88, plus
        // 0.15 to spare.
        return std::sqrt((R + W_ / 2) * (R + W_ / 2) + (0.8 * L_) * (0.8 * L_)) - R - W_ / 2 + 0.15;
    }

    // From heading 0 it turns 90 degrees to a side, and from a sideways heading back to 0, so the
    // lane never runs back down the yard. p_.x is still measured from the start, as centring comes
    // later. extras() uses the stored arc index.
    void turn() {
        double R = lerp(12, 9.5, d_) + rng_.uniform(0, 1.5);
        // Zigzag up the yard, turning back towards the middle when far out.
        if (std::abs(yaw_) < 1) turnSide_ = p_.x > 25 ? -1 : p_.x < -25 ? 1 : (rng_.chance(0.5) ? 1 : -1);
        double target = std::abs(yaw_) < 1 ? 90.0 * turnSide_ : 0.0;
        arc(target - yaw_, R, style());
        turns_.push_back(int(arcs_.size()) - 1);
    }

    // The second arc undoes the first, so the heading is kept and the lane shifts sideways by 2 *
    // R * (1 - cos phi), about 1.7 m for R = 14 and 20 degrees.
    void sbend() {
        double R = 14 + rng_.uniform(0, 3);
        double phi = rng_.uniform(18, 28);
        if (rng_.chance(0.5)) phi = -phi;
        Style st = style();
        arc(phi, R, st);
        arc(-phi, R, st);
    }

    Style style() {
        int k = rng_.range(0, 9);
        if (k < 4) return Style::Cones;
        if (k < 6) return Style::Drums;
        if (k < 8) return Style::Barriers;
        return Style::Walls;
    }

    // ---- moving gates ----
    void poleGate() {
        const double before = 6, after = 6, lead = 3;
        Style st = style();
        double s0 = s_;
        advance(lead);
        std::string name = next("PoleGate");
        point(p_, false, name);
        dvec2 at = p_ + fwdOf(yaw_) * before;
        // Seconds sunk per cycle: long enough to drive through from a standstill, and
        // under the 8 s after which the driver takes a gate it has not seen move as open.
        double window = lerp(7.2, 5.9, d_) + rng_.uniform(0, 0.4);
        // One delay for the whole row, so its poles sink together.
        double delay = r2(rng_.uniform(0, 2));
        json children = json::array();
        double reach = base_ - 0.35;
        // Rounding up keeps the spacing at 0.9 or less. With reach 3.5, as at level 1, n is 8 and
        // nine poles stand 0.875 apart.
        int n = int(std::ceil(2 * reach / 0.9));
        for (int i = 0; i <= n; ++i) {
            double x = -reach + 2 * reach * i / n;
            // The pole's top is 1.0 above its centre and the checker allows 0.05, so the 0.95
            // cancels out and the sunk time it computes equals window.
            children.push_back({{"proto", "pole"},
                                {"name", next("pole")},
                                {"pos", v3(x, 0, 0)},
                                {"moveup", {{"movedownpoint", r2(-0.95 - window)}, {"delay", delay}}}});
        }
        json gate = {{"name", name}, {"kind", "empty"}, {"pos", v3(at.x, 1.0, at.y)}, {"yaw", r2(yaw_)}};
        gate["children"] = children;
        props_.push_back(gate);
        advance(before + after);
        point(p_);
        spans_.push_back({s0, s_, st});
        gateAt_.push_back(s0 + lead + before);
    }

    void plankGate() {
        const double before = 5, after = 5, lead = 3;
        Style st = style();
        if (st == Style::Barriers) st = Style::Cones;  // keep stands clear of the swinging board
        double s0 = s_;
        advance(lead);
        // The name has to contain "Cylinder": together with the plank flag, that is what makes
        // adjustProps() lower the pivot by 0.8.
        std::string name = next("Cylinder");
        point(p_, false, name);
        dvec2 at = p_ + fwdOf(yaw_) * before;
        // The pivot stands right of the lane when heading +Z (left when heading -Z); the
        // board lies across the lane towards -X and swings up to stand on the pivot.
        int side = fwdOf(yaw_).y > 0 ? 1 : -1;
        // The pivot stands 3.2 m beyond the rail line and the board reaches across to the opposite
        // one. With base_ 3.85, P is 7.05 and len is 10.9, from 7.05 on one side of the centre
        // line to 3.85 on the other.
        double P = base_ + 3.2;
        dvec2 pivot = at + rightOf(yaw_) * (P * side);
        double len = P + base_;
        const double height = 1.0;  // the board's height once the pivot is lowered by 0.8
        json board = {{"name", "board"},
                      {"kind", "box"},
                      {"size", v3(len, 0.15, 0.25)},
                      {"colour", "yellow"},
                      {"pos", v3(-len / 2, 0, 0)},
                      {"box", v3(len, 0.15, 0.25)}};
        json hub = {{"name", "hub"}, {"kind", "cylinder"}, {"size", v3(0.45, 0.35, 0.45)}, {"colour", "grey"}};
        props_.push_back({{"name", name},
                          {"kind", "empty"},
                          {"pos", v3(pivot.x, height + 0.8, pivot.y)},
                          {"plank", true},
                          {"children", json::array({board, hub})}});
        // The post is a prop of its own and not a child of the pivot, so it is not lowered along
        // with it. Its top at 0.8 ends just below the hub, whose underside comes down to 0.825.
        props_.push_back({{"name", next("plankpost")},
                          {"kind", "box"},
                          {"size", v3(0.3, height - 0.2, 0.3)},
                          {"colour", "grey"},
                          {"tag", "fail"},
                          {"pos", v3(pivot.x, (height - 0.2) / 2, pivot.y)},
                          {"box", v3(0.3, height - 0.2, 0.3)}});
        advance(before + after);
        point(p_);
        spans_.push_back({s0, s_, st});
        // rails() leaves out both sides within 1.6 m of the board, which lies across both rail
        // lines.
        gaps_.push_back({s0 + lead + before - 1.6, s0 + lead + before + 1.6});
        gateAt_.push_back(s0 + lead + before);
    }

    // ---- the end ----
    void endPoint(dvec2 face, dvec2 dir, double innerWidth) {
        // The box is 0.6 deep, so its near side falls on face. The marker is a child 0.49 below a
        // centre at 0.5, which lays it flat on the ground, and it runs back from face by the
        // shortest car's length.
        dvec2 c = face + dir * 0.3;
        double yaw = yawOf(dir);
        json marker = {{"name", "EndMarker"},
                       {"kind", "box"},
                       {"size", v3(innerWidth - 0.4, 0.02, fleet_.shortest)},
                       {"colour", "green"},
                       {"pos", v3(0, -0.49, -0.3 - fleet_.shortest / 2)}};
        json effect = {{"name", "ArrivalEffect"}, {"kind", "cylinder"}, {"size", v3(1.4, 0.1, 1.4)},
                       {"colour", "yellow"},      {"pos", v3(0, 1.3, 0)},  {"active", false}};
        props_.push_back({{"name", "EndPoint"},
                          {"kind", "box"},
                          {"size", v3(innerWidth - 0.6, 1.0, 0.6)},
                          {"colour", "yellow"},
                          {"tag", "EndPoint"},
                          {"pos", v3(c.x, 0.5, c.y)},
                          {"yaw", r2(yaw)},
                          {"box", v3(innerWidth - 0.6, 1.0, 0.6)},
                          {"children", json::array({marker, effect})}});
    }

    // Wall boxes from a to b.
    void wallLine(dvec2 a, dvec2 b) {
        double len = glm::distance(a, b);
        int n = std::max(1, int(std::ceil(len / 3)));
        for (int i = 0; i < n; ++i) {
            dvec2 p0 = a + (b - a) * (double(i) / n), p1 = a + (b - a) * (double(i + 1) / n);
            wall(p0, p1);
        }
    }

    // A wall piece (0.4 thick) from p0 to p1.
    void wall(dvec2 p0, dvec2 p1) {
        dvec2 m = (p0 + p1) * 0.5;
        // The 0.05 leaves a small gap between neighbours, and scraps under 0.3 are dropped. A row
        // holds x, z, yaw and length; finish() writes the rows out as one prop.
        double len = glm::distance(p0, p1) - 0.05;
        if (len < 0.3) return;
        rows_["wall"].push_back(json::array({r2(m.x), r2(m.y), r2(yawOf(p1 - p0)), r2(len)}));
    }

    void forwardBay() {
        dvec2 from = p_;
        double depth = 0.5 * fleet_.shortest + 2.5;
        advance(depth);
        point(p_);
        dvec2 f = fwdOf(yaw_), r = rightOf(yaw_);
        // A car 3.8 m long has its nose 1.9 ahead of the stop, and face is 1.45 ahead. The checker
        // sets that car back by 0.3 and still finds 0.15 of overlap.
        dvec2 face = p_ + f * (0.5 * fleet_.shortest - 0.45);
        endPoint(face, f, 2 * base_);
        // Bay walls from the bay's mouth on past the end point.
        for (int side : {-1, 1})
            wallLine(from + r * (side * (base_ + 0.2)), face + f * 0.8 + r * (side * (base_ + 0.2)));
        // The bay adds no span because its walls do the work of rails; endS_ tells rails() and
        // extras() where the lane ends.
        endS_ = s_;
    }

    void reverseBay() {
        // Down an alley past the bay, then backwards round a bend into it.
        int s = rng_.chance(0.5) ? 1 : -1;
        // From a sideways heading the bay goes to the +Z side, away from the yard already used: at
        // yaw 90 the right is -Z, so s becomes -1.
        if (std::abs(yaw_) > 1) s = glm::dot(rightOf(yaw_), dvec2(0, 1)) >= 0 ? 1 : -1;
        double R = lerp(10.5, 9, d_);
        double swing = swingExtra(R);
        // The bay's axis crosses the alley R before the stop P1, because a quarter circle of
        // radius R driven back from P1 ends on that axis. The alley therefore has to run on past
        // the bay.
        double A = R + 0.5 * L_ + 2.5;
        dvec2 h = fwdOf(yaw_), n = rightOf(yaw_);
        double s0 = s_;
        // The outer side of the alley leaves room for the front swinging out.
        double bayHalfOuter = base_ + swing;
        // Length of the rail on the bay's side before the bay opens. Level 100 with the default
        // fleet gives 14.3 - 9 - 3.66 - 0.5 = 1.14 m; a stretch of a metre or less is not built.
        double nearEnd = A - R - bayHalfOuter - 0.5;
        advance(A);
        dvec2 P1 = p_;
        point(P1);
        // One draw sets the style of both sides. far lines the side away from the bay for the
        // whole alley, near the bay's side up to its opening.
        Span far{s0, s_, style() == Style::Walls ? Style::Walls : Style::Cones};
        Span near = far;
        if (s > 0) {
            far.right = false;
            far.extraLeft = swing;
            near.left = false;
            near.s1 = s0 + std::max(0.0, nearEnd);
        } else {
            far.left = false;
            far.extraRight = swing;
            near.right = false;
            near.s1 = s0 + std::max(0.0, nearEnd);
        }
        spans_.push_back(far);
        if (near.s1 > near.s0 + 1) spans_.push_back(near);
        // Cones across the alley's end, beyond where the car stops.
        {
            dvec2 endLine = P1 + h * (0.5 * L_ + clear_ + 0.8);
            // Multiplying by s below puts the wider reach, base_ + swing, on the side away from
            // the bay.
            double from = -(base_ + swing), to = base_;
            int k = int(std::ceil((to - from) / 1.5));
            for (int i = 0; i <= k; ++i) cone(endLine + n * (s * (from + (to - from) * i / k)), 1);
        }
        // Reverse bend.
        dvec2 C = P1 + n * (s * R);
        // At 0 degrees the formula gives C - n * s * R, which is P1, and at 90 it gives C - h * R,
        // the point Q below. Only path points are added; line_ and s_ stay at the alley's end, so
        // no rails follow this bend.
        for (int deg = 10; deg <= 90; deg += 10) {
            double b = deg * kPi / 180;
            point(C + (-n * double(s) * std::cos(b) - h * std::sin(b)) * R, true);
        }
        // Island of cones inside the bend.
        double ri = R - base_ - 0.2;
        for (int deg = 0; deg <= 90; deg += 15) {
            double b = deg * kPi / 180;
            cone(C + (-n * double(s) * std::cos(b) - h * std::sin(b)) * ri, deg % 30 == 0 ? 2 : 1);
        }
        dvec2 Q = P1 + n * (s * R) - h * R;
        dvec2 dir = n * double(s);
        double in = 0.5 * L_ + 1.0;
        dvec2 F = Q + dir * in;
        point(F, true);
        // The tail arrives first, so the end point stands behind the car, at the same distance
        // from the stop as in forwardBay().
        dvec2 face = F + dir * (0.5 * fleet_.shortest - 0.45);
        endPoint(face, dir, 2 * base_);
        // Bay walls: the side towards the alley's start leaves room for the swing.
        dvec2 mouth = Q - dir * 1.0;
        wallLine(mouth - h * bayHalfOuter, face + dir * 0.8 - h * bayHalfOuter);
        wallLine(mouth + h * base_, face + dir * 0.8 + h * base_);
        endS_ = s_;
    }

    // ---- boundaries ----
    LinePoint at(double s) const {
        // The binary search finds the first sample at or beyond s, and a distance past either end
        // gives the end sample. The floor of 1e-9 avoids a division by zero between samples at the
        // same distance.
        auto it = std::lower_bound(line_.begin(), line_.end(), s, [](const LinePoint& p, double v) { return p.s < v; });
        if (it == line_.begin()) return line_.front();
        if (it == line_.end()) return line_.back();
        const LinePoint& b = *it;
        const LinePoint& a = *(it - 1);
        double t = (s - a.s) / std::max(1e-9, b.s - a.s);
        return {a.p + (b.p - a.p) * t, a.yaw + (b.yaw - a.yaw) * t, s};
    }

    double extra(double s, int side) const {
        // The room starts half a car before a bend and lasts 0.8 of a car after it: 2.8 m and 4.48
        // m for a 5.6 m car. Where several bends apply the largest extra counts, not the sum.
        double e = 0;
        for (const Arc& a : arcs_)
            if (a.outer == side && s >= a.s0 - 0.5 * L_ && s <= a.s1 + 0.8 * L_) e = std::max(e, a.extra);
        return e;
    }

    bool inGap(double s) const {
        for (auto& g : gaps_)
            if (s >= g.first && s <= g.second) return true;
        return false;
    }

    void cone(dvec2 p, int kind) {
        const char* proto = kind == 4 ? "cone_04" : kind == 2 ? "cone_02" : "cone_01";
        rows_[proto].push_back(json::array({r2(p.x), r2(p.y)}));
    }

    void rails() {
        for (size_t si = 0; si < spans_.size(); ++si) {
            const Span& sp = spans_[si];
            // The previous span already put a prop where this one starts.
            const bool joined = si > 0 && std::abs(spans_[si - 1].s1 - sp.s0) < 1e-6;
            for (int side : {1, -1}) {
                if ((side > 0 && !sp.right) || (side < 0 && !sp.left)) continue;
                double spanExtra = side > 0 ? sp.extraRight : sp.extraLeft;
                double spacing = sp.style == Style::Cones ? 2.2 : sp.style == Style::Drums ? 2.6 : sp.curved ? 2.0 : 4.0;
                double half = sp.style == Style::Drums ? 0.35 : 0.2;
                // At least one interval, so both ends of a span are covered. 10 m of cones gives
                // round(10 / 2.2) = 5, a cone each 2 m. Walls and barriers use shorter pieces in
                // bends to follow the curve.
                int n = std::max(1, int(std::round((sp.s1 - sp.s0) / spacing)));
                std::vector<dvec2> pts;
                // Walls and barriers are built from runs of points, so a gap or the lane's end has
                // to close the run, or a piece would bridge the opening. Cones and drums are
                // placed singly and leave pts empty.
                auto flush = [&] {
                    if (sp.style == Style::Walls)
                        for (size_t i = 1; i < pts.size(); ++i) wall(pts[i - 1], pts[i]);
                    if (sp.style == Style::Barriers && pts.size() >= 2) barrier(pts);
                    pts.clear();
                };
                for (int i = 0; i <= n; ++i) {
                    double s = sp.s0 + (sp.s1 - sp.s0) * i / n;
                    if (inGap(s) || s > endS_ + 1) {
                        flush();
                        continue;
                    }
                    // Walls and barriers keep the first point even when joined, because their run
                    // has to start there.
                    if (i == 0 && joined && (sp.style == Style::Cones || sp.style == Style::Drums) &&
                        spans_[si - 1].style != Style::Walls && spans_[si - 1].style != Style::Barriers)
                        continue;
                    LinePoint lp = at(s);
                    double off = base_ + std::max(extra(s, side), spanExtra) + half;
                    dvec2 p = lp.p + rightOf(lp.yaw) * (off * side);
                    if (sp.style == Style::Cones) cone(p, rng_.chance(0.3) ? 2 : 1);
                    else if (sp.style == Style::Drums) cone(p, 4);
                    else pts.push_back(p);
                }
                flush();
            }
        }
    }

    void barrier(const std::vector<dvec2>& pts) {
        // Raised by what adjustProps() takes off on these levels: a stand authored at 1.0 comes
        // down to 0.5 and, being 1 m high, ends on the ground.
        const double up = lowered_ ? 0.5 : 0, rodUp = lowered_ ? 0.4 : 0;
        json stands = json::array(), rods = json::array();
        for (size_t i = 0; i < pts.size(); ++i) {
            stands.push_back(json::array({r2(pts[i].x), r2(pts[i].y)}));
            if (i == 0) continue;
            dvec2 m = (pts[i - 1] + pts[i]) * 0.5;
            rods.push_back(json::array({r2(m.x), r2(m.y), r2(yawOf(pts[i] - pts[i - 1])),
                                        r2(glm::distance(pts[i - 1], pts[i]) - 0.3)}));
        }
        json children = json::array();
        children.push_back({{"proto", "stand"}, {"name", "kw_barriers_stand_white"}, {"pos", v3(0, 0.5 + up, 0)}, {"at", stands}});
        children.push_back({{"proto", "rod"}, {"name", "kw_barriers_rod"}, {"pos", v3(0, 0.8 + rodUp, 0)}, {"at", rods}});
        // The group's own name must not contain the rod's or the stand's, since adjustProps()
        // matches parts of names and would lower the group as well as its children.
        props_.push_back({{"name", next("kw_barriers")}, {"kind", "empty"}, {"checkColliders", true}, {"children", children}});
    }

    // Cash, forbidden zones and the block the driving scene lowers.
    void extras() {
        auto farFromGates = [&](double s) {
            for (double g : gateAt_)
                if (std::abs(s - g) < 6) return false;
            return true;
        };
        std::vector<double> straightMids;
        for (const Span& sp : spans_) {
            double mid = (sp.s0 + sp.s1) / 2;
            // Keeps the middles of longer stretches that are away from the start, the bay, gates
            // and swing room. A pole section drops out because its middle is 7.5 m in and its gate
            // 9 m in.
            if (sp.s1 - sp.s0 >= 5 && mid > 6 && mid < endS_ - 8 && farFromGates(mid) && std::abs(extra(mid, 1)) < 1e-9 &&
                std::abs(extra(mid, -1)) < 1e-9)
                straightMids.push_back(mid);
        }
        int coins = rng_.range(1, 3);
        // Used places are removed from the list, so coins and zones do not share one; when it runs
        // out, fewer are placed.
        for (int i = 0; i < coins && !straightMids.empty(); ++i) {
            size_t k = size_t(rng_.range(0, int(straightMids.size()) - 1));
            LinePoint lp = at(straightMids[k]);
            straightMids.erase(straightMids.begin() + long(k));
            props_.push_back({{"name", next("cash")},
                              {"kind", "box"},
                              {"size", v3(0.5, 0.3, 0.3)},
                              {"colour", "green"},
                              {"tag", "coin"},
                              {"pos", v3(lp.p.x, 0.8, lp.p.y)},
                              {"yaw", r2(lp.yaw)},
                              {"box", v3(1.0, 1.4, 1.0)},
                              {"trigger", true}});
        }
        // None below level 8, then one more for each 30 levels: two from level 38, four from level
        // 98.
        int zones = level_ < 8 ? 0 : 1 + (level_ - 8) / 30;
        for (int i = 0; i < zones && !straightMids.empty(); ++i) {
            size_t k = size_t(rng_.range(0, int(straightMids.size()) - 1));
            double s = straightMids[k];
            straightMids.erase(straightMids.begin() + long(k));
            int side = rng_.chance(0.5) ? 1 : -1;
            LinePoint lp = at(s);
            // 2.0 is half the zone's width, so its near edge lies 1.6 m beyond the rail line.
            dvec2 c = lp.p + rightOf(lp.yaw) * (side * (base_ + 1.6 + 2.0));
            props_.push_back({{"name", next("gameover")},
                              {"kind", "box"},
                              {"size", v3(4.0, 0.04, 5.0)},
                              {"colour", "red"},
                              {"tag", "gameover"},
                              {"pos", v3(c.x, 0.02, c.y)},
                              {"yaw", r2(lp.yaw)},
                              {"box", v3(4.0, 2.0, 5.0)},
                              {"trigger", true}});
        }
        // A block outside the first bend (or beside the start), authored 1.5 m up.
        LinePoint lp = at(4);
        int side = 1;
        double off = base_ + 2.5;
        if (!turns_.empty()) {
            const Arc& a = arcs_[size_t(turns_.front())];
            lp = at((a.s0 + a.s1) / 2);
            side = a.outer;
            off += a.extra;
        }
        dvec2 c = lp.p + rightOf(lp.yaw) * (side * (off + 0.6));
        // The name is fixed because adjustProps() looks for it. Lowered by 1.5, the centre comes
        // to 0.6 and the 1.2 m block stands on the ground.
        props_.push_back({{"name", "Cube_001 (1)"},
                          {"kind", "box"},
                          {"size", v3(1.2, 1.2, 1.2)},
                          {"colour", "blue"},
                          {"tag", "fail"},
                          {"pos", v3(c.x, 0.6 + 1.5, c.y)},
                          {"yaw", r2(lp.yaw)},
                          {"box", v3(1.2, 1.2, 1.2)}});
    }

    static const json& protos() {
        // The boxes are written to fit after adjustProps(): cone_04 grows from 0.2 x 0.4 x 0.2 to
        // 0.7 x 0.9 x 0.7 and a pole shrinks from 2.5 to 2.0 high, which are their drawn sizes.
        // cone_02 ends 0.4 deeper than its 0.4 mesh, within the checker's allowance of 0.45.
        static const json p = {
            {"cone_01", {{"kind", "cone"}, {"size", v3(0.4, 0.75, 0.4)}, {"colour", "orange"}, {"tag", "fail"}, {"box", true}}},
            // Rescaled at run time; its collider ends 0.8 deep.
            {"cone_02", {{"kind", "cone"}, {"size", v3(0.4, 0.6, 0.4)}, {"colour", "orange"}, {"tag", "fail"},
                         {"box", v3(0.4, 0.6, 0.5)}}},
            // Its collider grows by 0.5 at run time.
            {"cone_04", {{"kind", "cone"}, {"size", v3(0.7, 0.9, 0.7)}, {"colour", "red"}, {"tag", "fail"},
                         {"box", v3(0.2, 0.4, 0.2)}}},
            {"wall", {{"kind", "box"}, {"size", v3(0.4, 0.9, 1)}, {"colour", "concrete"}, {"tag", "fail"}, {"box", true}}},
            {"stand", {{"kind", "box"}, {"size", v3(0.3, 1.0, 0.3)}, {"colour", "white"}, {"tag", "fail"},
                       {"meshCollider", true},
                       {"children", json::array({{{"name", "reflector"}, {"kind", "box"}, {"size", v3(0.32, 0.08, 0.32)},
                                                  {"colour", "red"}, {"pos", v3(0, 0.4, 0)}, {"box", true}}})}}},
            {"rod", {{"kind", "box"}, {"size", v3(0.1, 0.15, 1)}, {"colour", "red"}, {"tag", "fail"}, {"meshCollider", true}}},
            // Its collider shrinks by 0.5 at run time.
            {"pole", {{"kind", "cylinder"}, {"size", v3(0.3, 2.0, 0.3)}, {"colour", "yellow"}, {"box", v3(0.3, 2.5, 0.3)}}},
        };
        return p;
    }

    // Counts separately for each base, from 1, so a generated waitFor names a single gate.
    std::string next(const std::string& base) { return base + " (" + std::to_string(++counters_[base]) + ")"; }

    // Centres the course on the origin, adds the ground and writes the file.
    std::string finish() {
        // rows_ is a map, so the kinds come out in name order and the text is repeatable. 0.45 is
        // half the height of a wall.
        for (auto& [proto, at] : rows_) {
            double y = proto == "wall" ? 0.45 : 0;
            props_.push_back({{"proto", proto}, {"name", proto}, {"pos", v3(0, y, 0)}, {"at", at}});
        }
        dvec2 lo(1e9), hi(-1e9);
        auto grow = [&](dvec2 p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        };
        for (const auto& p : line_) grow(p.p);
        // Walks a list of props, handing each placed position to f.
        std::function<void(json&, const std::function<void(json&, int, int)>&)> each =
            [&](json& list, const std::function<void(json&, int, int)>& f) {
                // "at" is looked for before "pos" and holds x and z at 0 and 1, "pos" at 0 and 2.
                // A group with a "pos" is not entered, since its children are relative to it and
                // move along. A barrier group has none, so the rows of its children are shifted
                // instead.
                for (auto& pr : list) {
                    if (pr.contains("at")) {
                        for (auto& e : pr["at"]) f(e, 0, 1);
                    } else if (pr.contains("pos")) {
                        f(pr["pos"], 0, 2);
                    } else if (pr.contains("children")) {
                        each(pr["children"], f);
                    }
                }
            };
        each(props_, [&](json& v, int ix, int iz) { grow({v[ix].get<double>(), v[iz].get<double>()}); });
        // Shifting by whole metres keeps values of two decimals at two decimals, so rounding
        // changes no distance between props.
        dvec2 shift = -glm::round((lo + hi) * 0.5);
        each(props_, [&](json& v, int ix, int iz) {
            v[ix] = r2(v[ix].get<double>() + shift.x);
            v[iz] = r2(v[iz].get<double>() + shift.y);
        });
        for (auto& pt : path_) {
            pt[0] = r2(pt[0].get<double>() + shift.x);
            pt[1] = r2(pt[1].get<double>() + shift.y);
        }
        // Leaves about 7 m of ground beyond the outermost position on each side. The slab below is
        // 0.2 thick around -0.09, so its top lies at 0.01.
        dvec2 size = hi - lo + dvec2(14);
        json ground = {{"name", "Ground"},
                       {"kind", "box"},
                       {"size", v3(std::ceil(size.x), 0.2, std::ceil(size.y))},
                       {"colour", "asphalt"},
                       {"pos", v3(0, -0.09, 0)},
                       {"box", v3(std::ceil(size.x), 0.2, std::ceil(size.y))}};
        dvec2 start = line_.front().p + shift;

        std::string out = "{\"level\": " + std::to_string(level_) + ", \"difficulty\": " + json(r2(d_)).dump() +
                          ", \"clearance\": " + json(r2(clear_)).dump();
        if (auto e = courseEnvironment(level_)) out += ", \"environment\": \"" + std::string(environmentName(*e)) + "\"";
        out += ",\n";
        out += "\"start\": " + json({{"pos", v3(start.x, 0, start.y)}, {"yaw", 0.0}}).dump() + ",\n";
        out += "\"protos\": {\n";
        for (auto it = protos().begin(); it != protos().end(); ++it)
            out += "\"" + it.key() + "\": " + it.value().dump() + (std::next(it) != protos().end() ? ",\n" : "\n");
        out += "},\n\"path\": [\n";
        for (size_t i = 0; i < path_.size(); ++i) out += path_[i].dump() + (i + 1 < path_.size() ? ",\n" : "\n");
        out += "],\n\"props\": [\n" + ground.dump();
        for (const auto& pr : props_) out += ",\n" + pr.dump();
        // generateAttempt() cuts off exactly this ending to add more keys, so the two must change
        // together.
        out += "\n]}\n";
        return out;
    }

    int level_;
    Rng rng_;
    FleetLimits fleet_;
    double d_ = 0, W_ = 2, L_ = 5.6, clear_ = 2, base_ = 3;
    bool lowered_ = false;
    int turnSide_ = 1;
    dvec2 p_{0, 0};
    double yaw_ = 0, s_ = 0, endS_ = 1e9;
    std::vector<LinePoint> line_;
    std::vector<Span> spans_;
    std::vector<Arc> arcs_;
    std::vector<int> turns_;
    std::vector<std::pair<double, double>> gaps_;
    std::vector<double> gateAt_;
    json props_;
    std::vector<json> path_;
    std::map<std::string, int> counters_;
    std::map<std::string, json> rows_;
};

}  // namespace

namespace {

// The level's mirror patch on the way to drive, from the laid-out course alone (no random
// draws, so the layout of every course stays as it was): on the longest leg driven
// forwards before the last one, two thirds of the way along it, so the chase camera sees it
// ahead before the car drives through; 4 m across the lane and 0.4 of the leg long (2.5 to
// 6 m). None for levels without one.
json mirrorPatches(const CourseData& c) {
    json out = json::array();
    const auto kind = courseMirror(c.level);
    if (!kind || c.path.empty()) return out;
    glm::vec2 from(c.startPos.x, c.startPos.z), bestFrom = from, bestTo = c.path.front().pos;
    float best = -1;
    for (size_t i = 0; i < c.path.size(); ++i) {
        const glm::vec2 to = c.path[i].pos;
        const float len = glm::length(to - from);
        const bool last = i + 1 == c.path.size();
        // The last leg is a fallback only: it ends in the bay.
        const float score = (c.path[i].reverse ? 0.0f : len) * (last ? 0.01f : 1.0f);
        if (score > best) {
            best = score;
            bestFrom = from;
            bestTo = to;
        }
        from = to;
    }
    const glm::vec2 d = bestTo - bestFrom;
    const float len = glm::length(d);
    const glm::vec2 centre = bestFrom + d * 0.65f;
    const float yaw = len > 1e-3f ? glm::degrees(std::atan2(d.x, d.y)) : 0.0f;
    // The patch's length follows the leg between its limits: 5 m gives 2.5, 10 m gives 4 and 20 m
    // gives 6, all within the checker's 1 to 8.
    out.push_back({{"kind", mirrorKindName(*kind)},
                   {"centre", json::array({r2(centre.x), r2(centre.y)})},
                   {"size", json::array({4.0, r2(std::clamp(len * 0.4f, 2.5f, 6.0f))})},
                   {"yaw", r2(yaw)}});
    return out;
}

}  // namespace

GeneratedCourse generateAttempt(int level, int attempt, const FleetLimits& fleet) {
    // Level and attempt fix the seed, so a course can be made again. The 40 attempts of a level
    // span 39 * 7919 = 308841, less than the 1000003 between levels, so their seeds do not run
    // into the next level's.
    uint64_t seed = 0x7157u + uint64_t(level) * 1000003u + uint64_t(attempt) * 7919u;
    GeneratedCourse g;
    g.attempt = attempt;
    g.text = Gen(level, seed, fleet).build();
    // Parsed a first time to get the bay and the path on which the mirror is laid.
    g.data = parseCourse(g.text, courseFileName(level));
    // The bay is written out as the reader derives it from the end point, so the file
    // says what the rating grades.
    const BayData& b = g.data.bay;
    json bay = {{"centre", json::array({r2(b.centre.x), r2(b.centre.y)})},
                {"size", json::array({r2(b.size.x), r2(b.size.y)})},
                {"yaw", r2(b.yaw)}};
    const std::string tail = "\n]}\n";
    // The text is reopened by cutting its ending, so the ending is verified first; anything else
    // would produce broken JSON.
    if (g.text.size() < tail.size() || g.text.compare(g.text.size() - tail.size(), tail.size(), tail) != 0)
        throw std::logic_error("a generated course ends in its prop list");
    g.text.resize(g.text.size() - tail.size());
    g.text += "\n],\n\"bay\": " + bay.dump();
    if (json mirrors = mirrorPatches(g.data); !mirrors.empty()) g.text += ",\n\"mirrors\": " + mirrors.dump();
    g.text += "}\n";
    // Parsed again so that data and report describe the final text, with the bay's values rounded
    // as written.
    g.data = parseCourse(g.text, courseFileName(level));
    g.report = checkCourse(g.data, fleet);
    return g;
}

GeneratedCourse generateCourse(int level, const FleetLimits& fleet) {
    std::string last;
    // Attempts start at 0 and the first course that passes is returned, so a stricter check can
    // change which course a level gets. After 40 failures the exception carries the first error of
    // the last attempt.
    for (int attempt = 0; attempt < 40; ++attempt) {
        GeneratedCourse g = generateAttempt(level, attempt, fleet);
        if (g.report.ok()) return g;
        last = g.report.errors.front();
    }
    throw std::runtime_error("level " + std::to_string(level) + ": no seed gives a course that passes: " + last);
}

// Writes one start row for each course in the order given. The row does not hold the level, so the
// caller's order is what ties it to its course.
std::string courseIndexText(const std::vector<CourseData>& courses) {
    std::string out = "{\"start\": [\n";
    json dressed = json::object();
    for (size_t i = 0; i < courses.size(); ++i) {
        const CourseData& c = courses[i];
        json e = json::array({r2(c.startPos.x), r2(c.startPos.y), r2(c.startPos.z), r2(c.startYaw)});
        out += e.dump() + (i + 1 < courses.size() ? ",\n" : "\n");
        // Levels are grouped under the name of their setting, and the list begins with the first
        // such course. Without a dressed course the key is left out.
        if (c.environment) dressed[environmentName(*c.environment)].push_back(c.level);
    }
    out += "]";
    if (!dressed.empty()) out += ",\n\"environment\": " + dressed.dump();
    out += "}\n";
    return out;
}

}  // namespace ts::content
