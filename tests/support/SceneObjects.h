#pragma once
// Scene objects of the live runtime by path, as tests and scripts name them: the whole
// path from the root ("Canvas/PausePanel/Resume") or its end from a '/' on
// ("PausePanel/Resume", "Resume"). Inactive objects count; objects marked for
// destruction do not.
#include <string_view>
#include <vector>

namespace ts {
class SceneObject;
}

namespace ts::test {

// Every object at `path`, in creation order.
std::vector<SceneObject*> objectsAt(std::string_view path);
// The one object at `path`, or nullptr. A path that names several objects fails the
// test (and gives the first): a test must not check a different object than it means.
SceneObject* findByPath(std::string_view path);
// The object at `path`; a missing one fails the test and throws to end it.
SceneObject& objectAt(std::string_view path);

}  // namespace ts::test
