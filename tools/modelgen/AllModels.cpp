/*
 * Joins both model lists into one, scenery first, moving the vehicles across.
 */
#include "tools/modelgen/Models.h"

namespace ts::modelgen {

std::vector<NamedModel> allModels() {
    std::vector<NamedModel> all = sceneryModels();
    for (auto& v : vehicleModels()) all.push_back(std::move(v));
    return all;
}

}  // namespace ts::modelgen
