#pragma once
// Signs over a course that turn to face the camera: the level number over the way
// out of the start, arrows along the way that point on towards the bay, and one over
// the bay pointing down at it. Drawn only: no collider, and their meshes are made the
// first time they are drawn, so headless runs build none.
#include "content/courses/CourseData.h"
#include "platform/SceneObject.h"

namespace ts::content {

// Adds the object "Signs" with them under `parent` (the course's object).
SceneObject& buildSigns(SceneObject& parent, const CourseData& course);

}  // namespace ts::content
