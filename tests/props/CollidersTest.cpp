/*
 * Checks that rebuilding a group's colliders leaves fitted boxes in place of the old ones, and
 * that removing a single component is put off until the frame ends. The first test builds a small
 * tree with surplus and wrongly sized colliders, runs a frame and counts what is left on each
 * object and in the physics world. The second uses a logging component to follow a removal through
 * its hooks and its pending call.
 */
#include <algorithm>

#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "props/checkColliders.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

// Has no triangles: just the bounds are used here, and the two opposite corners already fix them.
MeshRef boxMesh(Vec3 lo, Vec3 hi) {
    auto m = std::make_shared<Mesh>();
    m->positions = {lo, hi, {lo.x, hi.y, lo.z}, {hi.x, lo.y, hi.z}};
    m->computeBounds();
    return m;
}

using ColliderRebuild = PropsFixture;

TEST_F(ColliderRebuild, GroupEndsWithOneFittedBoxPerDirectChild) {
    SceneObject& group = createObject("props");
    group.add<MeshCollider>();
    group.add<BoxCollider>();
    SceneObject& a = createObject("barrier", &group);
    a.add<MeshRenderer>().mesh = boxMesh({-1, 0, -2}, {1, 1, 2});
    a.add<MeshCollider>();
    // Two levels below the group, so it loses its colliders without getting a new box although it
    // has a mesh.
    SceneObject& grand = createObject("bolt", &a);
    grand.add<MeshRenderer>().mesh = boxMesh({0, 0, 0}, {0.1f, 0.1f, 0.1f});
    grand.add<MeshCollider>();
    grand.add<BoxCollider>();
    SceneObject& hidden = createObject("spare", &a);
    hidden.add<BoxCollider>();
    hidden.setActive(false);
    SceneObject& b = createObject("stand", &group);
    b.add<MeshRenderer>().mesh = boxMesh({0, 0, 0}, {0.5f, 3, 0.5f});
    // Two boxes, one of the wrong size: a single box must remain, sized from the mesh and not from
    // these.
    b.add<BoxCollider>().setSize({9, 9, 9});
    b.add<BoxCollider>();

    group.add<checkColliders>();
    rt.frame(kDt);  // start, then the old colliders go at the end of the frame

    // The number of box colliders first, then of mesh colliders.
    auto count = [](const SceneObject& o) {
        return std::pair{o.getAll<BoxCollider>().size(), o.getAll<MeshCollider>().size()};
    };
    EXPECT_EQ(count(group), std::pair(size_t(0), size_t(0)));
    EXPECT_EQ(count(grand), std::pair(size_t(0), size_t(0)));
    EXPECT_EQ(count(a), std::pair(size_t(1), size_t(0)));
    EXPECT_EQ(count(b), std::pair(size_t(1), size_t(0)));
    EXPECT_EQ(count(hidden), std::pair(size_t(1), size_t(0)));  // inactive: left alone
    EXPECT_EQ(a.get<BoxCollider>()->size(), Vec3(2, 1, 4));
    EXPECT_EQ(a.get<BoxCollider>()->center(), Vec3(0, 0.5f, 0));
    EXPECT_EQ(b.get<BoxCollider>()->size(), Vec3(0.5f, 3, 0.5f));
    // One box each for the barrier and the stand; the one on the inactive object is not counted by
    // the world.
    EXPECT_EQ(physics->colliderCount(), 2u);

    rt.frame(kDt);  // nothing more happens later
    EXPECT_EQ(count(a), std::pair(size_t(1), size_t(0)));
    EXPECT_EQ(physics->colliderCount(), 2u);
}

// Removing single components (used by the rebuild) runs their hooks at the end of
// the frame and takes their delayed calls with them.
class Probe : public Component {
public:
    // Must be set before a hook or the delayed call runs, as they write through it without a
    // check.
    std::vector<std::string>* log = nullptr;
    void onDisable() override { log->push_back("disable"); }
    void onDestroy() override { log->push_back("destroy"); }
    void fire() { log->push_back("fired"); }
};

TEST_F(ColliderRebuild, RemovedComponentGoesAtTheEndOfTheFrame) {
    std::vector<std::string> log;
    SceneObject& o = createObject("o");
    auto& p = o.add<Probe>();
    p.log = &log;
    o.add<BoxCollider>();
    // Due after half a second, well within the full second run at the end, so a surviving call
    // would show in the log.
    p.invoke(&Probe::fire, 0.5);
    destroy(p);
    EXPECT_EQ(o.get<Probe>(), &p);  // still there until the frame ends
    rt.frame(kDt);
    EXPECT_EQ(o.get<Probe>(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"disable", "destroy"}));
    EXPECT_EQ(o.components().size(), 1u);
    runFor(1);
    EXPECT_EQ(log.size(), 2u);  // the delayed call died with it
}

}  // namespace
