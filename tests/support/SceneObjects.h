#pragma once
// Scene objects of the live runtime by path, as tests and scripts name them: the whole
// path from the root ("Canvas/PausePanel/Resume") or its end from a '/' on
// ("PausePanel/Resume", "Resume"). Inactive objects count; objects marked for
// destruction do not.
#include <string>
#include <string_view>
#include <vector>

namespace ts {
class SceneObject;
}

namespace ts::test {

// True when `path` is `full` or its end from a '/' on; the rule of every finder here,
// for objects of the runtime and for the objects of a state dump alike.
bool pathEndsAt(std::string_view full, std::string_view path);

// Every object at `path`, in creation order.
std::vector<SceneObject*> objectsAt(std::string_view path);
// The one object at `path`, or nullptr. A path that names several objects fails the
// test (and gives the first): a test must not check a different object than it means.
SceneObject* findByPath(std::string_view path);
// The object at `path`; a missing one fails the test and throws to end it.
SceneObject& objectAt(std::string_view path);

// A new interface object placed on its parent (the canvas when none) by its bottom-left
// corner and size, in canvas units, as layout and focus tests build screens.
struct Place {
    float x = 0, y = 0, w = 0, h = 0;
};
SceneObject& widgetAt(const std::string& name, Place at, SceneObject* parent = nullptr);

// What fixtures ask of the objects by path; a missing object, or one without the
// widget asked about, fails the test.
struct ObjectsByPath {
    static SceneObject& obj(std::string_view path) { return objectAt(path); }
    static bool active(std::string_view path);    // active in the hierarchy
    static bool press(std::string_view path);     // Button::press(): false when it cannot be pressed
    static std::string text(std::string_view path);     // the TextLabel's text
    static std::string picture(std::string_view path);  // the Image's picture
};

}  // namespace ts::test
