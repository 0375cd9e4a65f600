#pragma once
// Pictures drawn in code and looked up by name: surface textures that materials repeat
// (`Material::mainTexture`) and interface pictures that images show (`Image::picture`).
// The game registers a generator for each of its names at start-up; the renderer draws a
// name the first time it needs it. The engine itself knows one name, "white" (both kinds),
// which it draws where a name is empty or unknown.
//
// Interface pictures are square: a generator draws `size` x `size` pixels, whatever
// aspect the picture is shown at. They share one atlas of `kPictureAtlasCells` cells,
// filled in this order: the fixed names as registered, then the family members asked for
// with `usePicture`. Registering a name again replaces its generator and keeps its place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ts::pictures {

// RGBA pixels, 8 bits a channel, rows from the top.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    void resize(int w, int h) { width = w; height = h; rgba.assign(size_t(w) * size_t(h) * 4, 0); }
    uint8_t* at(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

constexpr size_t kPictureAtlasCells = 128;

using Generator = std::function<void(Pixels& out, int size)>;
// Draws a surface texture at the size it chooses (a power of two, for mip levels).
using SurfaceGenerator = std::function<void(Pixels& out)>;

// A family of interface pictures whose names carry their values ("attributes:40,45,70,50").
struct PictureFamily {
    std::function<bool(std::string_view name)> accepts;
    std::function<void(std::string_view name, Pixels& out, int size)> draw;
};

void addPicture(std::string name, Generator draw);
void addPictureFamily(PictureFamily family);
// Asks for a family member to be in the atlas. Names no family accepts are left out.
void usePicture(std::string name);
void addSurface(std::string name, SurfaceGenerator draw);

}  // namespace ts::pictures
