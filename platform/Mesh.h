#pragma once
// Geometry and its look: plain data, shared by the renderer, the mesh generators, the
// model files and the tools that write them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace ts {

struct Material {
    std::string name;
    Color colour;
    std::string mainTexture;  // name of a generated texture, empty for none
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    std::map<std::string, std::string> textures;  // named texture properties
    // Light of its own, added to the light falling on it and never shadowed: lamp
    // lenses, lit windows. Black: none.
    Color emission{0, 0, 0, 1};
    float shine = 0;  // 0 matte .. 1 glossy (a highlight of the sun)
    // Planar mirrors (a "_ReflectionTex" texture): how much of the reflection shows when
    // seen head-on, 0..1, rising to all of it at grazing angles; the rest is the surface's
    // own look. 1: a plain mirror.
    float reflectivity = 1;
    // Auto: opaque, or see-through when colour.a < 1. Light: adds its colour (times its
    // texture and its light) to what lies beneath, a pool of lamplight on the ground.
    enum class Blend { Auto, Light };
    Blend blend = Blend::Auto;
};
using MaterialRef = std::shared_ptr<Material>;

// Geometry in object space. Headless runs keep it for bounds and colliders.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    // A stand-in with fewer triangles, drawn in this one's place wherever this one's
    // bounding sphere is under `simplerBelow` pixels in radius on the picture (the sun's
    // shadows keep this one). It may have a stand-in of its own.
    std::shared_ptr<const Mesh> simpler;
    float simplerBelow = 0;
    void computeBounds();
};
using MeshRef = std::shared_ptr<const Mesh>;

}  // namespace ts
