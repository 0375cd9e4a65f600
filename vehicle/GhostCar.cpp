/*
 * Builds a drawn-only car and moves it along a recorded track by game time. create() sets up the
 * look and places the ghost once; after that lateUpdate() asks the record for a pose each frame
 * and destroys the object when the run is over.
 */
#include "vehicle/GhostCar.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Meshes.h"
#include "platform/Models.h"
#include "platform/Rendering.h"
#include "vehicle/VehicleFactory.h"

namespace ts::vehicle {

GhostCar& GhostCar::create(std::shared_ptr<const RunRecord> run, Color tint) {
    SceneObject& o = createObject("GhostCar");
    auto& r = o.add<MeshRenderer>();
    r.castShadows = false;
    auto look = std::make_shared<Material>();
    look->name = "ghost";
    look->colour = tint;
    r.setSharedMaterial(look);
    // The whole model in one mesh, read when it is first drawn.
    const std::string model = modelName(run ? run->vehicle : 0);
    // The name is captured by value because this runs after create() has returned.
    r.prepare = [model](MeshRenderer& mr) {
        Mesh all;
        try {
            for (const models::Part& p : models::parts(model))
                if (p.mesh) meshes::append(all, *p.mesh);
        } catch (const models::ModelError& e) {
            Log::warning(std::string("ghost car: ") + e.what());
        }
        all.computeBounds();
        // With no geometry, as after a failed load, the renderer's mesh is left as it was.
        if (!all.positions.empty()) mr.mesh = std::make_shared<const Mesh>(std::move(all));
    };
    auto& ghost = o.add<GhostCar>();
    ghost.run = std::move(run);
    ghost.startTime = Time::time();
    // Puts the ghost at its first pose now instead of at the origin until the next late update.
    ghost.lateUpdate();
    return ghost;
}

void GhostCar::lateUpdate() {
    Vec3 at{0.0f};
    float yaw = 0;
    const double t = Time::time() - startTime;
    // The order matters: poseAt() is false for an empty track, so back() is reached only when
    // there is a pose. The ghost stands at its last pose for one second: a track ending at 30000
    // ms goes after 31 s.
    if (!run || !run->poseAt(t, at, yaw) || t * 1000 > double(run->track.back().timeMs) + 1000) {
        destroy(object());
        return;
    }
    object().setPosition(at);
    object().setRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
}

}  // namespace ts::vehicle
