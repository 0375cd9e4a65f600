#pragma once
// The renderer's side of the pictures registered by name (platform/Pictures.h).
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pictures.h"

namespace ts::render {

using pictures::kPictureAtlasCells;
using pictures::Pixels;

// Draws the surface texture `name`; false when no generator has that name.
bool surfaceTexture(std::string_view name, Pixels& out);
std::vector<std::string> surfaceTextureNames();

// Draws the interface picture `name` at `size` x `size`: a fixed name, or a name one of
// the families accepts. False for any other name or a size below one pixel.
bool picture(std::string_view name, Pixels& out, int size = 128);
// The atlas' names in order: the fixed ones, then the family members asked for, none
// twice and no more than the atlas holds (the rest are left out with a warning).
std::vector<std::string> pictureNames();

// Halves a picture (box filter); used to skip top mip levels.
Pixels halve(const Pixels& p);

}  // namespace ts::render
