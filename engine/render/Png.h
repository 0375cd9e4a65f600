#pragma once
// PNG encoding into memory, for callers that write the file themselves.
#include <cstdint>
#include <vector>

namespace ts::render {

// RGBA rows from the top; an empty result when the picture cannot be encoded.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace ts::render
