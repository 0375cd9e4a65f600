/*
 * Moves, resizes and tags props found by a part of their name or by a component. The start
 * schedules the pass, which a script may also call earlier; done_ and the cancelled timer keep the
 * relative changes from being applied twice. The pass gathers the objects into one list and walks
 * it once for each kind of prop, so an object that meets several tests gets several changes.
 */
#include "props/finditem.h"

#include <algorithm>
#include <vector>

#include "gameplay/LevelSelection.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "props/moveup.h"
#include "props/plank.h"

namespace {

bool contains(const ts::SceneObject& o, std::string_view part) { return o.name().find(part) != std::string::npos; }

void lower(ts::SceneObject& o, float d) {
    ts::Vec3 p = o.position();
    o.setPosition({p.x, p.y - d, p.z});
}

// Pole colliders shrink by this much in height.
constexpr float kPoleShrink = 0.5f;
// A box never ends thinner than this.
constexpr float kMinSize = 0.01f;

}  // namespace

void finditem::start() { invoke(&finditem::runthiscode, kDelay); }

// True from 40 on, except for 70 to 76 and 84 to 86: 40, 69 and 77 give true, 39 and 70 false.
bool finditem::barriersLowered(int level) {
    if (level < 40) return false;
    return !((level >= 70 && level <= 76) || (level >= 84 && level <= 86));
}

void finditem::runthiscode() {
    if (done_) {
        ts::Log::warning("finditem on " + object().path() + ": props already adjusted in this scene");
        return;
    }
    done_ = true;
    cancelInvoke(&finditem::runthiscode);  // when called before its delay ran out

    std::vector<ts::SceneObject*> live;
    // Collected once, up front: an object that is inactive now stays unadjusted even if it is
    // activated later.
    for (ts::SceneObject* o : ts::allObjects())
        if (o->activeInHierarchy() && !o->destroyed()) live.push_back(o);

    if (barriersLowered(LevelSelection::Level_No)) {
        for (ts::SceneObject* o : live)
            if (contains(*o, kRod)) lower(*o, 0.4f);
        for (ts::SceneObject* o : live)
            if (contains(*o, kStand)) lower(*o, 0.5f);
    }
    for (ts::SceneObject* o : live)
        if (contains(*o, kCube)) lower(*o, 1.5f);
    // The name part alone is not enough: cylinders without a plank component stay where they are.
    for (ts::SceneObject* o : live)
        if (contains(*o, kCylinder) && o->get<plank>()) lower(*o, 0.8f);
    for (ts::SceneObject* o : live)
        if (contains(*o, kCone2)) {
            o->setLocalScale({0.9359494f, 1.267743f, 0.9359494f});
            if (auto* box = o->get<ts::BoxCollider>()) {
                ts::Vec3 s = box->size();
                box->setSize({s.x, s.y, 0.8f});
            }
        }
    // Each side grows by 0.5: a box of 1, 1, 2 becomes 1.5, 1.5, 2.5.
    for (ts::SceneObject* o : live)
        if (contains(*o, kCone4))
            if (auto* box = o->get<ts::BoxCollider>()) box->setSize(box->size() + ts::Vec3(0.5f));
    for (ts::SceneObject* o : live)
        if (o->get<moveup>()) {
            o->setTag("pole");
            if (auto* box = o->get<ts::BoxCollider>()) {
                ts::Vec3 s = box->size();
                // A height of 2 becomes 1.5, while 0.4 would give -0.1 and so ends at 0.01 with a
                // warning.
                if (s.y - kPoleShrink < kMinSize)
                    ts::Log::warning("pole " + o->path() + ": collider height " + std::to_string(s.y) +
                                     " is too low to shrink by 0.5; kept at " + std::to_string(kMinSize));
                box->setSize({s.x, std::max(s.y - kPoleShrink, kMinSize), s.z});
            }
        }
}
