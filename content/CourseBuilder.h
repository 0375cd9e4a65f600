#pragma once
// The 100 courses: data in content/courses/, read on demand and turned into objects.
#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/Mesh.h"
#include "platform/SceneObject.h"
#include "content/courses/CourseData.h"
#include "vehicle/AutopilotPath.h"

namespace ts::content {

constexpr int kLevelCount = 100;
// Layers of the driving scene: the mirror patches (never drawn in a reflection), and the
// falling snow, which the patches leave out of their reflections (it would fall below the
// ground there, clipped, for the cost of another draw).
constexpr int kMirrorLayer = 4;
constexpr int kWeatherLayer = 6;

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Start pose of level n (1..100); level 0 is the pose used when no level was chosen.
// Reads the small start pose index on first use; throws CourseError when it is bad.
Pose startPose(int level);
// The dressing level n carries (snow or forest; none for most levels and for level 0),
// from the same index.
std::optional<EName> levelEnvironment(int level);

// Fills `course` (an inactive object under the course container) with the props of
// level n when it first becomes active. Costs almost nothing until then: the course
// file is read and checked only at that moment (CourseError when it is bad). `road`, when
// set, is drawn on the course's ground in place of the shared tarmac: a dressed course's
// own road, which the environment manager may change without touching other courses.
void attachCourse(SceneObject& course, int level, MaterialRef road = {});

// Level n's course data, read and checked on first use and kept (CourseError when bad).
const CourseData& courseData(int level);
// The intended way through level n, for the built-in driver.
const vehicle::AutopilotPath& autopilotPath(int level);

// Builds the props of a course under `parent` (`road` as for attachCourse).
void buildCourse(SceneObject& parent, const CourseData& course, const MaterialRef& road = {});

// Folder the course files are read from (empty: the courses/ of the game's data folder,
// the default). Setting it forgets every course read so far.
void setCourseDirectory(std::string dir);
const std::string& courseDirectory();
// Course files read so far in this process (the index not counted).
int courseFilesRead();

}  // namespace ts::content
