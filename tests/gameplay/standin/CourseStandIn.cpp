// Used only while content/ has no course builder yet: start poses along a line and
// empty courses, enough for the controller's tests.
#include "content/CourseBuilder.h"

namespace ts::content {

Pose startPose(int level) {
    Pose p;
    p.position = Vec3(2.0f * float(level), 0.0f, -10.0f);
    p.rotation = quatFromEuler({0, float(level % 4) * 90.0f, 0});
    return p;
}

void attachCourse(SceneObject& course, int level) {
    course.setDeferredContent([level](SceneObject& c) {
        auto& end = createObject("EndPoint" + std::to_string(level), &c);
        end.setTag("EndPoint");
    });
}

}  // namespace ts::content
