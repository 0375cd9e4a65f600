#pragma once
// Models: glTF 2.0 files in the game's data folder (models/NAME.gltf), read on first
// use and kept for the run. Only what is drawn asks for one, so headless runs read none.
//
// A model is a tree of named nodes. parts(name, node) gives the geometry of one node and
// everything below it, merged into one mesh per material, in that node's own frame (the
// whole model, in its own frame, for an empty node name). Materials come from the file:
// the base colour and its alpha (alpha mode BLEND), the emissive colour, shine from the
// roughness (1 - roughness), and the name of one of the game's surface textures in the
// material's extras ("texture"); image textures in a file are not used.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace ts {
class MeshRenderer;
}

namespace ts::models {

// "models/sedan.gltf: no node named \"WheelFL\"" and the like.
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Part {
    MeshRef mesh;
    MaterialRef material;  // shared by every part drawn with it
};

// Throws ModelError when the file cannot be read, is not glTF 2.0 the game can draw,
// or has no node of that name.
std::vector<Part> parts(const std::string& model, const std::string& node = {});
// Where a node sits in the model's frame (translation of its whole chain of parents).
Mat4 nodeTransform(const std::string& model, const std::string& node);
// Whether the model has a node of that name (false also when the file is unusable).
bool hasNode(const std::string& model, const std::string& node);

// Gives `r` the parts of a model's node: the mesh and material of the first part, the
// others as its further parts. A model that cannot be used leaves `r` without a mesh
// (nothing drawn) and says why in the log, once per model.
void fill(MeshRenderer& r, const std::string& model, const std::string& node = {});

// Models read so far in this run.
int modelsRead();
// Reads models from `folder` from now on (empty: the data folder's models/), forgets
// every model read so far and counts from 0 again.
void setModelFolder(std::filesystem::path folder);

}  // namespace ts::models
