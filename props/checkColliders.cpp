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
    // Destroying only marks a component: the lists walked here stay as they are.
    for (ts::SceneObject* o : group)
        for (auto& c : o->components())
            if (auto* m = ts::componentCast<ts::MeshCollider>(c.get())) ts::destroy(*m);
    for (ts::SceneObject* o : group)
        for (auto& c : o->components())
            if (auto* b = ts::componentCast<ts::BoxCollider>(c.get())) ts::destroy(*b);
    // Copy: adding components must not disturb the walk.
    const std::vector<ts::SceneObject*> children = object().children();
    for (ts::SceneObject* c : children) c->add<ts::BoxCollider>();
}
