#include "tests/support/SceneObjects.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "platform/SceneObject.h"

namespace ts::test {

namespace {
bool endsAt(const std::string& full, std::string_view path) {
    if (full.size() < path.size() || full.compare(full.size() - path.size(), path.size(), path) != 0) return false;
    return full.size() == path.size() || full[full.size() - path.size() - 1] == '/';
}
}  // namespace

std::vector<SceneObject*> objectsAt(std::string_view path) {
    std::vector<SceneObject*> out;
    if (path.empty()) return out;
    for (SceneObject* o : Runtime::current().objects())
        if (!o->destroyed() && endsAt(o->path(), path)) out.push_back(o);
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
    return all.front();
}

SceneObject& objectAt(std::string_view path) {
    if (SceneObject* o = findByPath(path)) return *o;
    ADD_FAILURE() << "no object at \"" << path << "\"";
    throw std::runtime_error("no object at " + std::string(path));
}

}  // namespace ts::test
