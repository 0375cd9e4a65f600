/*
 * Finds live objects by scanning the current runtime's list and testing each path with pathEndsAt.
 * objectsAt collects the matches, findByPath reduces them to one or null, and objectAt turns null
 * into an exception, so the ObjectsByPath queries built on it handle no missing object themselves.
 * widgetAt goes the other way and builds an object.
 */
#include "tests/support/SceneObjects.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "platform/SceneObject.h"
#include "platform/Widgets.h"

namespace ts::test {

std::vector<SceneObject*> objectsAt(std::string_view path) {
    std::vector<SceneObject*> out;
    for (SceneObject* o : Runtime::current().objects())
        if (!o->destroyed() && pathEndsAt(o->path(), path)) out.push_back(o);
    return out;
}

SceneObject* findByPath(std::string_view path) {
    auto all = objectsAt(path);
    if (all.empty()) return nullptr;
    if (all.size() > 1) {
        std::string which;
        for (SceneObject* o : all) which += "\n  " + o->path();
        ADD_FAILURE() << "\"" << path << "\" names " << all.size() << " objects:" << which;
    }
    // ADD_FAILURE marks the test failed but does not return, so an ambiguous path still yields its
    // first match.
    return all.front();
}

SceneObject& objectAt(std::string_view path) {
    if (SceneObject* o = findByPath(path)) return *o;
    ADD_FAILURE() << "no object at \"" << path << "\"";
    throw std::runtime_error("no object at " + std::string(path));
}

namespace {
template <class W>
W* widget(std::string_view path, const char* kind) {
    // A missing object throws here; only a missing widget comes back as null, which callers must
    // check.
    W* w = objectAt(path).get<W>();
    if (!w) ADD_FAILURE() << "\"" << path << "\" has no " << kind;
    return w;
}
}  // namespace

bool ObjectsByPath::active(std::string_view path) { return objectAt(path).activeInHierarchy(); }

bool ObjectsByPath::press(std::string_view path) {
    auto* b = widget<Button>(path, "button");
    return b && b->press();
}

std::string ObjectsByPath::text(std::string_view path) {
    auto* t = widget<TextLabel>(path, "text label");
    return t ? t->text : std::string();
}

std::string ObjectsByPath::picture(std::string_view path) {
    auto* i = widget<Image>(path, "image");
    return i ? i->picture : std::string();
}

SceneObject& widgetAt(const std::string& name, Place at, SceneObject* parent) {
    auto& o = createObject(name, parent);
    auto& r = o.add<UiRect>();
    // With both anchors and the pivot at zero, anchoredPosition is the offset between the
    // bottom-left corners of parent and child.
    r.anchorMin = r.anchorMax = {0, 0};
    r.pivot = {0, 0};
    r.anchoredPosition = {at.x, at.y};
    r.size = {at.w, at.h};
    return o;
}

}  // namespace ts::test
