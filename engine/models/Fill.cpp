/*
 * Puts a model node's parts on a renderer: the first as its mesh and shared material, the rest as
 * moreParts; with no parts the mesh stays null.
 */
#include "engine/models/PartsOrNothing.h"
#include "platform/Rendering.h"

namespace ts::models {

void fill(MeshRenderer& r, const std::string& model, const std::string& node) {
    std::vector<Part> ps = partsOrNothing(model, node);
    r.moreParts.clear();
    r.mesh = nullptr;
    for (size_t i = 0; i < ps.size(); ++i) {
        if (i == 0) {
            r.mesh = ps[0].mesh;
            r.setSharedMaterial(ps[0].material);
        } else {
            r.moreParts.push_back({ps[i].mesh, ps[i].material});
        }
    }
}

}  // namespace ts::models
