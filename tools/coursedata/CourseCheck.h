#pragma once
// Static check of a course, without physics: props where they should stand once the
// driving scene has adjusted them, and the path drivable by the biggest vehicle with
// room to spare.
#include <optional>
#include <string>
#include <vector>

#include "content/courses/CourseData.h"

namespace ts::content {

// The vehicles a course must take: the widest, longest and tallest of the fleet, and
// the shortest (it must still reach the end point).
struct FleetLimits {
    float width = 2.0f, length = 5.6f, height = 2.0f;
    float shortest = 3.8f;
    float minTurnRadius = 7.0f;  // the path never bends tighter than this
    float clearance = 1.2f;      // room each side of the biggest car, metres
    float zoneClearance = 0.6f;  // room to a "gameover" zone
    float gateWindow = 5.5f;     // seconds a pole stays down per cycle, at least
};

// From this level on no course may be won by driving straight ahead from the start.
constexpr int kFirstLevelThatTurns = 3;

// How far from the course centre a start pose or path point may lie, metres.
constexpr float kCourseReach = 2000.0f;

// Levels whose barrier rods and stands the driving scene lowers (by 0.4 and 0.5).
bool barriersLowered(int level);

// The dressing the environment manager puts on level n, none for most levels: forest on
// the car park's last ten levels and on five night ones, snow on ten harbour levels and
// on the last ten nights. The generator writes it; the check holds each file to it.
std::optional<EName> courseEnvironment(int level);

// The planar mirror level n carries, none for most: an icy patch on every snow level, a
// wet patch on every third level of the others. The generator lays it on the way to
// drive; the check holds each file to it and keeps the patch on the ground inside the fence.
std::optional<MirrorPatch::Kind> courseMirror(int level);
constexpr float kMirrorPatchMin = 1.0f, kMirrorPatchMax = 8.0f;  // metres across or along

// The course as it stands 0.2 s into its level: group colliders rebuilt, rods and
// stands lowered where the level says so, the named cube and plank pivots lowered,
// cone colliders reshaped, pole colliders shortened.
CourseData adjusted(const CourseData& c);

struct CheckReport {
    std::vector<std::string> errors;  // "PLACE: REASON"
    float minClearance = 1e9f;        // closest solid prop to the biggest car on the path
    float pathLength = 0;             // metres driven
    int gates = 0;                    // moving gates waited for
    int reverseLegs = 0;
    bool ok() const { return errors.empty(); }
};

// Checks a parsed course (authored values; the adjustments are applied here).
CheckReport checkCourse(const CourseData& c, const FleetLimits& fleet = {});

}  // namespace ts::content
