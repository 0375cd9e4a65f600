#pragma once
// The models the generator writes: content/models/NAME.gltf for each.
#include <string>
#include <vector>

#include "tools/modelgen/Gltf.h"

namespace ts::modelgen {

struct NamedModel {
    std::string name;
    GltfModel model;
};

std::vector<NamedModel> sceneryModels();
std::vector<NamedModel> vehicleModels();
// Every model the game ships, scenery and vehicles.
std::vector<NamedModel> allModels();

}  // namespace ts::modelgen
