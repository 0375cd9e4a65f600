/*
 * Moves the switching of each brake lamp's lens from the vehicle controller to a lightscript on
 * the light, for the lamps whose parts are found.
 */
#include "content/VehicleLamps.h"

#include <algorithm>

#include "platform/Rendering.h"
#include "platform/Vehicle.h"
#include "props/lightscript.h"

namespace ts::content {

void brakeLampsByLightscript(SceneObject& car) {
    auto* vc = car.get<VehicleController>();
    for (const char* name : {"BrakeLightL", "BrakeLightR"}) {
        SceneObject* light = car.findChild(name);
        SceneObject* lens = light ? light->findChild("Lamp") : nullptr;
        MeshRenderer* mesh = lens ? lens->get<MeshRenderer>() : nullptr;
        // A lamp lacking its light, lens or renderer is skipped, and the controller's list stays
        // as it was.
        if (!mesh) continue;
        light->add<lightscript>().brakelight = mesh;
        // One switch per lens: two would fight a frame apart.
        if (vc) vc->brakeLamps.erase(std::remove(vc->brakeLamps.begin(), vc->brakeLamps.end(), mesh),
                                     vc->brakeLamps.end());
    }
}

}  // namespace ts::content
