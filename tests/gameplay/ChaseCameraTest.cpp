// The chase camera in the courses: sampled along every level as the built-in driver
// plays it, in the far view and the near one, it is never inside a solid collider nor
// behind one, however the car turns or backs into a bay.
#include <cstdio>
#include <string>
#include <vector>

#include "DrivingSceneFixture.h"
#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "platform/Physics.h"
#include "vehicle/Autopilot.h"

using namespace ts;

namespace {

struct ChaseCameraInCourses : DrivingSceneFixture {
    // The solid box whose inside holds `p` (the car's own excepted), or nullptr.
    static const SceneObject* boxAround(Vec3 p, const SceneObject& car) {
        for (SceneObject* o : allObjects()) {
            if (!o->activeInHierarchy() || o->destroyed()) continue;
            for (BoxCollider* box : o->getAll<BoxCollider>()) {
                if (!box->enabled() || box->trigger()) continue;
                bool own = false;
                for (const SceneObject* a = o; a && !own; a = a->parent()) own = a == &car;
                if (own) continue;
                Vec3 local = Vec3(glm::inverse(o->localToWorld()) * Vec4(p, 1)) - box->center();
                Vec3 half = box->size() * 0.5f;
                if (std::abs(local.x) < half.x && std::abs(local.y) < half.y && std::abs(local.z) < half.z) return o;
            }
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(ChaseCameraInCourses, NeverInsideOrBehindAColliderAlongAnyLevel) {
    std::vector<std::string> inside;
#if defined(__SANITIZE_ADDRESS__)
    const int step = 9;  // a sanitized build runs many times slower: a spread of levels there
#else
    const int step = 1;
#endif
    for (int level = 1; level <= content::kLevelCount; level += step) {
      for (int near = 0; near < 2; ++near) {
        startLevel(level);
        auto* car = findComponent<VehicleController>();
        auto* cam = findComponent<ChaseCamera>();
        ASSERT_TRUE(car && cam) << "level " << level;
        car->object().add<vehicle::Autopilot>().setPath(content::autopilotPath(level));
        if (near) { cam->distance = 3.6f; cam->height = 1.2f; }
        int reported = 0;
        const double start = rt.time();
        for (int f = 0; f < 60 * 200 && GameManager::instance->GamePlayPanel->activeInHierarchy(); ++f) {
            rt.frame(kDt);
            if (f % 6 != 0 || !cam->activeAndEnabled()) continue;
            const Vec3 eye = cam->object().position(), pivot = car->object().position() + Vec3(0, cam->lookHeight, 0);
            const SceneObject* wall = boxAround(eye, car->object());
            const char* how = "inside";
            // Clear all the way from the car (a hair less than the camera keeps).
            if (!wall && glm::distance(eye, pivot) > 0.01f)
                if (auto hit = Physics::sphereCast(pivot, cam->clearance - 0.02f, eye - pivot, glm::distance(eye, pivot))) {
                    wall = hit->object;
                    how = "behind";
                }
            if (wall && reported < 2) {
                ++reported;
                char line[200];
                std::snprintf(line, sizeof line, "level %d%s at %.1f s: %s %s", level, near ? " near" : "", rt.time() - start,
                              how, wall->path().c_str());
                inside.push_back(line);
            }
        }
      }
    }
    std::string all;
    for (auto& s : inside) all += "\n  " + s;
    EXPECT_TRUE(inside.empty()) << inside.size() << " samples with the camera in or behind a wall:" << all;
}
