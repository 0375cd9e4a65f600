#include "props/checkColliders.h"

#include <vector>

#include "platform/Physics.h"

namespace {

void collectActive(ts::SceneObject& o, std::vector<ts::SceneObject*>& out) {
    out.push_back(&o);
    for (ts::SceneObject* c : o.children())
        if (c->activeInHierarchy()) collectActive(*c, out);
}

}  // namespace

void checkColliders::start() {
    std::vector<ts::SceneObject*> group;
    collectActive(object(), group);
    for (ts::SceneObject* o : group)
        for (ts::MeshCollider* m : o->getAll<ts::MeshCollider>()) ts::destroy(*m);
    for (ts::SceneObject* o : group)
        for (ts::BoxCollider* b : o->getAll<ts::BoxCollider>()) ts::destroy(*b);
    // Copy: adding components must not disturb the walk.
    const std::vector<ts::SceneObject*> children = object().children();
    for (ts::SceneObject* c : children) c->add<ts::BoxCollider>();
}
