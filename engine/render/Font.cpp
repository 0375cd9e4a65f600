/*
 * Picks a TrueType file, bakes characters 32 to 255 of it into one alpha bitmap, and turns a line
 * of UTF-8 text into quads over that bitmap. load has to succeed first: until then shape and
 * measure return 0. Shaping decodes one code point at a time, finds its baked box by the code
 * point minus 32, and moves a pen along by the box's advance.
 */
#include "engine/render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/RenderSettings.h"

namespace ts::render {

// The path from RenderSettings::font is returned without a check that it exists; load reports it
// if it cannot be read. Directory order is unspecified, so the folder's fonts are sorted to give
// the same pick each run. The extension match is case-sensitive.
std::string findFontFile() {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (const char* env = std::getenv("TS_FONT"); env && fs::is_regular_file(env, ec)) return env;
    fs::path dir;
    try {
        if (!RenderSettings::font.empty()) return (contentFolder() / RenderSettings::font).string();
        dir = contentFolder() / "fonts";
    } catch (const std::exception&) {
        return {};
    }
    std::vector<fs::path> fonts;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".ttf") fonts.push_back(it->path());
    std::sort(fonts.begin(), fonts.end());
    return fonts.empty() ? std::string() : fonts.front().string();
}

bool FontAtlas::load(const std::string& file, float pixelHeight) {
    // Cleared first, so after a failed reload shape returns 0 instead of using a half-replaced
    // atlas.
    ok_ = false;
    if (file.empty()) {
        error_ = "no TrueType font found (looked for $TS_FONT and the game's data folder, fonts/*.ttf)";
        return false;
    }
    std::string bytes, why;
    if (!fileSystem().readFile(file, bytes, why)) {
        error_ = file + ": " + why;
        return false;
    }
    std::vector<unsigned char> data(bytes.begin(), bytes.end());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error_ = file + ": not a readable TrueType font";
        return false;
    }
    pixelHeight_ = pixelHeight;
    width_ = 1024;
    height_ = 512;
    alpha_.assign(size_t(width_) * size_t(height_), 0);
    std::vector<stbtt_bakedchar> baked(224);
    int rows = stbtt_BakeFontBitmap(data.data(), 0, pixelHeight, alpha_.data(), width_, height_, 32, 224, baked.data());
    if (rows == 0) {
        error_ = file + ": font did not fit the atlas";
        return false;
    }
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent_ = float(asc) * stbtt_ScaleForPixelHeight(&info, pixelHeight);
    chars_.clear();
    for (auto& b : baked) chars_.push_back({b.x0, b.y0, b.x1, b.y1, b.xoff, b.yoff, b.xadvance});
    ok_ = true;
    error_.clear();
    return true;
}

namespace {
// Next code point of UTF-8 text; '?' for anything malformed.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (extra < 0) return '?';
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 following bytes. For C3 A9: C3 & 1F
    // = 3, then 3 << 6 | 29 = E9, code point 233.
    uint32_t cp = c & (0x3f >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so the next call decodes it as a
        // character of its own.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xc0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3f);
    }
    return cp;
}
}  // namespace

float FontAtlas::shape(std::string_view text, std::vector<GlyphQuad>& out) const {
    float x = 0;
    if (!ok_) return 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = nextCodePoint(text, i);
        if (cp < 32 || cp > 255) cp = '?';
        const Baked& b = chars_[cp - 32];
        GlyphQuad q;
        q.p0 = {x + b.xoff, b.yoff};
        q.p1 = {x + b.xoff + float(b.x1 - b.x0), b.yoff + float(b.y1 - b.y0)};
        q.uv0 = {float(b.x0) / float(width_), float(b.y0) / float(height_)};
        q.uv1 = {float(b.x1) / float(width_), float(b.y1) / float(height_)};
        // A glyph without width, such as a space, adds no quad but still moves the pen. Quads are
        // appended, so callers clear the list themselves.
        if (b.x1 > b.x0) out.push_back(q);
        x += b.xadvance;
    }
    return x;
}

float FontAtlas::measure(std::string_view text) const {
    std::vector<GlyphQuad> q;
    return shape(text, q);
}

}  // namespace ts::render
