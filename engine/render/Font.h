#pragma once
// Interface text: the game's TrueType font, baked into one alpha atlas.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace ts::render {

// $TS_FONT when it names a file, else the first .ttf (by name) in the fonts/ folder of
// the game's data folder. Empty when there is none.
std::string findFontFile();

struct GlyphQuad {
    Vec2 p0, p1;    // pixels in atlas scale, y down from the baseline origin
    Vec2 uv0, uv1;
};

class FontAtlas {
public:
    // Bakes printable ASCII and Latin-1 at `pixelHeight`. On failure ok() is false
    // and error() says why.
    bool load(const std::string& file, float pixelHeight = 48);
    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& alpha() const { return alpha_; }
    float pixelHeight() const { return pixelHeight_; }
    float ascent() const { return ascent_; }
    // Glyph quads of one line of UTF-8 text at atlas scale, starting at x = 0 on the
    // baseline; returns the advance width.
    float shape(std::string_view utf8, std::vector<GlyphQuad>& out) const;
    float measure(std::string_view utf8) const;

private:
    struct Baked { uint16_t x0, y0, x1, y1; float xoff, yoff, xadvance; };
    bool ok_ = false;
    std::string error_;
    int width_ = 0, height_ = 0;
    float pixelHeight_ = 48, ascent_ = 36;
    std::vector<uint8_t> alpha_;
    std::vector<Baked> chars_;  // code points 32..255
};

}  // namespace ts::render
