#pragma once
// Boxes seen from above and the room a car sweeps along a path.
#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "content/courses/CourseData.h"

namespace ts::content {

struct FleetLimits;

// A box from above (centre, unit axes, half extents) with its height range.
struct Box2 {
    glm::vec2 c{0.0f}, u{1, 0}, v{0, 1};
    float hu = 0, hv = 0;
    float y0 = 0, y1 = 0;

    std::array<glm::vec2, 4> corners() const {
        return {c + u * hu + v * hv, c - u * hu + v * hv, c - u * hu - v * hv, c + u * hu - v * hv};
    }
    // A box of full size (sx, sz) turned by yaw degrees about +Y.
    static Box2 of(glm::vec2 centre, glm::vec2 size, float yawDeg, float y0 = 0, float y1 = 1);
};

bool overlaps(const Box2& a, const Box2& b);
// The car from above: `back` and `front` metres from `at` along the unit `fwd`, `half` each side.
Box2 carBox(glm::vec2 at, glm::vec2 fwd, float back, float front, float half);
// Distance between two boxes from above; 0 when they overlap.
float distance(const Box2& a, const Box2& b);

// The biggest car driven along a path: its rear axle on the path (as the driver steers
// it) and, for the stops, its centre on it. Ends where the car first touches `end`.
class PathSweep {
public:
    static constexpr int kMaxSamplesPerLeg = 1 << 16;
    struct Sample {
        Box2 axle, centre;
        glm::vec2 at;
        int leg;  // index of the path point the leg ends at
    };

    PathSweep(glm::vec3 start, const std::vector<PathPoint>& path, const FleetLimits& fleet, const Box2* end);

    const std::vector<Sample>& samples() const { return samples_; }
    // The car touched the end point on a leg before the last.
    bool endedEarly() const { return endedEarly_; }
    // Closest the car comes to a box (only samples within `reach` of it are looked at).
    float distanceTo(const Box2& b, float reach = 25) const;
    // Whether the car at sample s comes closer than d to a box.
    static bool within(const Sample& s, const Box2& b, float d);

private:
    std::vector<Sample> samples_;
    bool endedEarly_ = false;
};

}  // namespace ts::content
