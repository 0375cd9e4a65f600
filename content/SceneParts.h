#pragma once
// Small pieces the scene builders share: a material of their own, a flat tiled plane.
#include <memory>
#include <string>

#include "platform/Meshes.h"
#include "platform/Rendering.h"

namespace ts::content {

// A new material: a name, a colour and, when given, a surface texture.
inline MaterialRef material(std::string name, Color c, std::string texture = {}) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->colour = c;
    m->mainTexture = std::move(texture);
    return m;
}

// A flat rectangle facing up (see meshes::plane), its texture repeated `repeat` times.
inline MeshRef plane(Vec2 size, Vec2 repeat) {
    Mesh m = meshes::plane(size, 1, 1, repeat);
    m.computeBounds();
    return std::make_shared<const Mesh>(std::move(m));
}

}  // namespace ts::content
