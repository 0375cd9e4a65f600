#pragma once
// A small glTF 2.0 writer: named nodes holding meshes of the game's Mesh type, materials
// with a base colour, emission, roughness and the name of one of the game's surface
// textures (extras), one buffer embedded as base64. The same model gives the same bytes.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Mesh.h"

namespace ts::modelgen {

struct GltfMaterial {
    std::string name;
    Color colour{1, 1, 1, 1};  // alpha < 1: blended
    Color emission{0, 0, 0, 1};
    float roughness = 0.9f;    // 1 - shine
    std::string texture;       // a surface texture of the game, or none
    float uvScale = 0;         // texture repeats per uv unit; 0: as the uvs give
};

struct GltfStandIn;

struct GltfNode {
    std::string name;
    Vec3 translation{0.0f};
    std::vector<std::pair<Mesh, int>> primitives;  // geometry in the node's frame, material index
    std::vector<GltfNode> children;
    // Simpler versions of it and its children, largest first: nodes outside the scene,
    // named in its extras ("standIns").
    std::vector<GltfStandIn> standIns{};
};

// Drawn in the node's place where the node's bounding sphere is under `below` pixels in
// radius on the picture.
struct GltfStandIn {
    GltfNode node;
    float below = 0;
};

struct GltfModel {
    std::vector<GltfMaterial> materials;
    std::vector<GltfNode> nodes;  // the scene's roots
    int material(const std::string& name) const;  // index by name, -1 when absent
};

std::string writeGltf(const GltfModel& model);

}  // namespace ts::modelgen
