// Screenshots: the screen read back as RGBA rows from the top, and PNG files.
#include <stb/stb_image_write.h>

#include "engine/render/RendererImpl.h"
#include "platform/Log.h"

namespace ts::render {

// Takes the size from the screen, not the caller. On a GL error w and h are already set, but rgba
// keeps its old contents.
bool Renderer::readScreen(int& w, int& h, std::vector<uint8_t>& rgba) {
    w = impl_->screen.width;
    h = impl_->screen.height;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->screen.fbo);
    // Rows must come without padding, as raw has room for exactly w * 4 bytes each.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    size_t row = size_t(w) * 4;
    // GL hands over the bottom row first, so the rows are flipped: with h = 720, row 0 comes from
    // row 719.
    for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // Byte 3 of each pixel is alpha; whatever drawing left there would make the picture
    // see-through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    render();
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readScreen(w, h, px)) {
        Log::error("screenshot " + path + ": could not read the screen back");
        return false;
    }
    return writePng(path, w, h, px);
}

// rgba must hold w * h * 4 bytes, rows from the top with no gaps.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::error("screenshot " + path + ": could not write the file");
        return false;
    }
    return true;
}

}  // namespace ts::render
