/*
 * Encodes RGBA pixels as PNG in memory, with stb_image_write handing its output to a callback that
 * appends to the result.
 */
#include "engine/render/Png.h"

#include <stb/stb_image_write.h>

namespace ts::render {

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    // A 2 by 2 picture must bring exactly 16 bytes, so stb cannot read past the buffer.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return out;
    auto append = [](void* ctx, void* data, int size) {
        auto* bytes = static_cast<const uint8_t*>(data);
        static_cast<std::vector<uint8_t>*>(ctx)->insert(static_cast<std::vector<uint8_t>*>(ctx)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4)) out.clear();
    return out;
}

}  // namespace ts::render
