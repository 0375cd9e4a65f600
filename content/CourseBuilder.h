#pragma once
// The 100 courses: data in content/courses/, read on demand and turned into objects.
#include <string>

#include "platform/Math.h"
#include "platform/SceneObject.h"

namespace ts::content {

constexpr int kLevelCount = 100;

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// Start pose of level n (1..100); level 0 is the pose used when no level was chosen.
Pose startPose(int level);

// Fills `course` (an inactive object under the course container) with the props of
// level n when it first becomes active. Costs almost nothing until then.
void attachCourse(SceneObject& course, int level);

}  // namespace ts::content
