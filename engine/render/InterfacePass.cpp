/*
 * Walks the interface's object tree and turns its pictures, bars and labels into one list of
 * triangles, then draws that list over the screen. draw resets the per-frame state and visits the
 * roots; widgets places each object and passes its pictures and text on to addPicture and addText,
 * which both end in addQuad. addQuad starts a new batch when the texture or clip changes, so
 * drawing order is kept while neighbours in the atlas share a draw call. Turn, text scale and clip
 * are inherited down the tree. flush uploads the vertices once and draws the batches in order.
 */
#include "engine/render/InterfacePass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/Log.h"
#include "platform/Widgets.h"

namespace ts::render {

namespace {
// Interface atlas: pictures in cells on top, the font's glyphs (white, alpha) below,
// so one texture sample draws any widget.
// The cells fill kAtlasSize x kCellRows; the glyphs lie below them.
constexpr int kAtlasCell = 128, kAtlasSize = 2048, kCellRows = 1024, kFontRows = 512,
              kAtlasHeight = kCellRows + kFontRows;
// 16 cells across by 8 down, 128 in all.
constexpr int kAtlasCells = (kAtlasSize / kAtlasCell) * (kCellRows / kAtlasCell);
static_assert(kAtlasCells == int(pictures::kPictureAtlasCells));
}  // namespace

// Needs a current GL context. The atlas is put together in memory and uploaded in one go; its
// lower part stays transparent until the first text is drawn and the font is loaded.
InterfacePass::InterfacePass(Shaders& shaders, GpuCache& gpu, const Screen& screen, FrameStats& stats)
    : shaders_(shaders), gpu_(gpu), screen_(screen), stats_(stats) {
    // Every picture in a cell.
    std::vector<uint8_t> atlas(size_t(kAtlasSize) * kAtlasHeight * 4, 0);
    for (auto& name : pictureNames()) {
        if (atlasCells_ >= kAtlasCells) break;
        Pixels p;
        // With 124 texels asked for and a start 2 texels into the cell, a picture of that size
        // leaves a 2-texel gap on each side.
        render::picture(name, p, kAtlasCell - 4);
        int cx = 0, cy = 0;
        takeCell(name, p, cx, cy);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.at(0, y), size_t(p.width) * 4, &atlas[(size_t(cy + y) * kAtlasSize + size_t(cx)) * 4]);
    }
    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));
    glEnableVertexAttribArray(2);
    // Normalised, so the colour bytes 0 to 255 arrive in the shader as 0 to 1.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), (void*)offsetof(Vertex, c));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, mode));
    glBindVertexArray(0);
}

// Cell 17 lies in column 1 of row 1, so its picture starts at (130, 130). There is no check for a
// full atlas here: callers compare atlasCells_ with kAtlasCells first.
void InterfacePass::takeCell(const std::string& name, const Pixels& p, int& cx, int& cy) {
    int perRow = kAtlasSize / kAtlasCell;
    cx = (atlasCells_ % perRow) * kAtlasCell + 2;
    cy = (atlasCells_ / perRow) * kAtlasCell + 2;
    ++atlasCells_;
    // Half a texel inside, so filtering never reaches the neighbour.
    float inset = 0.5f;
    // Uvs are divided by the full atlas height, font rows included, so v runs over 1536 texels and
    // not 1024.
    atlasRects_[name] = Vec4((float(cx) + inset) / kAtlasSize, (float(cy) + inset) / kAtlasHeight,
                            (float(cx + p.width) - inset) / kAtlasSize, (float(cy + p.height) - inset) / kAtlasHeight);
}

// Makes a picture the constructor did not place, on its first use. Names that fail are remembered,
// so they are not tried again each frame.
bool InterfacePass::addToAtlas(const std::string& name) {
    if (atlasCells_ >= kAtlasCells || notPictures_.count(name)) return false;
    Pixels p;
    if (!render::picture(name, p, kAtlasCell - 4)) {
        notPictures_.insert(name);
        return false;
    }
    int cx = 0, cy = 0;
    takeCell(name, p, cx, cy);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, cx, cy, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    return true;
}

// Maps the font's own 0 to 1 range onto its place below the cells. A font bitmap of 1024 by 512
// covers half the width and the last third of the height, so (0.5, 0.5) becomes (0.25, 0.833).
Vec4 InterfacePass::fontUv(Vec2 uv0, Vec2 uv1) const {
    float sx = float(font_.width()) / kAtlasSize, sy = float(font_.height()) / kAtlasHeight;
    float y0 = float(kCellRows) / kAtlasHeight;
    return {uv0.x * sx, y0 + uv0.y * sy, uv1.x * sx, y0 + uv1.y * sy};
}


// Appends two triangles in pixels to the current batch. The clip is not applied to the corners: it
// is kept with the batch for flush to set as a scissor. An external of 0 stands for the atlas.
void InterfacePass::addQuad(const ui::Rect& r, Vec4 uv, Color c, float mode, GLuint external,
                            const ui::Canvas& cv, const ui::Rect* clip, float degrees) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    bool clipped = clip != nullptr;
    ui::Rect cr = clip ? *clip : ui::Rect{};
    // Only the last batch is compared. Joining an earlier one with the same texture would draw
    // this quad beneath what came between.
    if (batches_.empty() || batches_.back().external != external || batches_.back().clipped != clipped ||
        (clipped && !(batches_.back().clip == cr)))
        batches_.push_back({verts_.size(), 0, external, cr, clipped});
    // Rounds to the nearest byte: 0.5 gives 128.
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t col[4] = {b(c.r), b(c.g), b(c.b), b(c.a)};
    // A picture's own spin is clockwise as seen, about the rect's centre (the canvas runs
    // y up); then the widget's turn; then canvas units (y up) to pixels (y down).
    const ui::Turn spin = turn_.then(-degrees, r.centre());
    auto vtx = [&](float x, float y, float u, float v) {
        Vec2 p{x, y};
        if (!spin.identity()) p = spin.apply(p);
        // With a canvas 1080 high and a scale of 0.5, y = 1080 lands on pixel row 0 and y = 0 on
        // row 540.
        Vertex q{p.x * cv.scale, (cv.height - p.y) * cv.scale, u, v, {col[0], col[1], col[2], col[3]}, mode};
        verts_.push_back(q);
    };
    const float x0 = r.x, x1 = r.x + r.w, top = r.y + r.h, bottom = r.y;
    // uv: (u0, v0) at the top left, (u1, v1) at the bottom right.
    vtx(x0, top, uv.x, uv.y);
    // The corners are written out in full, six to a quad, as flush draws without indices. It also
    // turns culling off, so mirrored or turned quads still show.
    vtx(x1, top, uv.z, uv.y);
    vtx(x1, bottom, uv.z, uv.w);
    vtx(x0, top, uv.x, uv.y);
    vtx(x1, bottom, uv.z, uv.w);
    vtx(x0, bottom, uv.x, uv.w);
    batches_.back().count += 6;
}

// Looks for the name among the render textures, then in the atlas, then tries to add it there, and
// last falls back to white.
void InterfacePass::addPicture(const ui::Rect& r, const std::string& pic, Color c, const ui::Canvas& cv,
                               const ui::Rect* clip, float degrees, Vec4 crop) {
    // The crop of a picture whose uvs run from (u0, v0) at the top left to (u1, v1).
    auto cropped = [&crop](Vec4 uv) {
        // The crop holds fractions from the picture's top left, and works on flipped uvs too: for
        // a render texture, whose v runs from 1 to 0, a crop.y of 0.25 gives v = 0.75.
        return Vec4(uv.x + (uv.z - uv.x) * crop.x, uv.y + (uv.w - uv.y) * crop.y, uv.x + (uv.z - uv.x) * crop.z,
                    uv.y + (uv.w - uv.y) * crop.w);
    };
    if (!pic.empty()) {
        if (Target* t = gpu_.targetByName(pic)) {
            // Render textures are stored bottom row first.
            addQuad(r, cropped(Vec4(0, 1, 1, 0)), c, 2, t->colour, cv, clip, degrees);
            return;
        }
    }
    auto it = atlasRects_.find(pic.empty() ? "white" : pic);
    if (it == atlasRects_.end() && addToAtlas(pic)) it = atlasRects_.find(pic);
    if (it == atlasRects_.end()) {
        gpu_.warnOnce("no picture named \"" + pic + "\"; drawing a plain rectangle");
        // "white" must have a cell, as its rect is read without another check.
        it = atlasRects_.find("white");
    }
    addQuad(r, cropped(it->second), c, 0, 0, cv, clip, degrees);
}

void InterfacePass::addText(const ui::Rect& r, const std::string& text, float size, Color c,
                            const ui::Canvas& cv, const ui::Rect* clip, TextLabel::Align align) {
    if (text.empty()) return;
    // The font is loaded with the first text that is not empty, and tried just once: a failure is
    // logged a single time and text stays off from then on.
    if (!fontTried_) {
        fontTried_ = true;
        if (font_.load(findFontFile()) && font_.width() <= kAtlasSize && font_.height() <= kFontRows) {
            // Glyphs into the atlas's lower part, white with the font's coverage as alpha.
            std::vector<uint8_t> rgba(size_t(font_.width()) * size_t(font_.height()) * 4, 255);
            for (size_t i = 0; i < font_.alpha().size(); ++i) rgba[i * 4 + 3] = font_.alpha()[i];
            glBindTexture(GL_TEXTURE_2D, atlasTex_);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kCellRows, font_.width(), font_.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            rgba.data());
        } else if (font_.ok()) {
            Log::error("interface text is not drawn: the font atlas does not fit");
            // Resetting the font makes ok() false, so the check below skips text whose glyphs
            // never reached the atlas.
            font_ = FontAtlas{};
        } else {
            Log::error("interface text is not drawn: " + font_.error());
        }
    }
    if (!font_.ok()) return;
    // Lines centred in the rect; the font size is in canvas units.
    std::vector<std::string_view>& lines = textLines_;
    lines.clear();
    size_t start = 0;
    // Runs one step past the end so that the last line is added too; "a\n" gives two lines, the
    // second empty. The views point into the caller's text and hold for this call only.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    // Glyphs grow and shrink with the widgets' scale, as their rects do.
    size *= textScale_;
    // Glyph boxes are in pixels at the baked height, so k brings them to the wanted size: 24 units
    // from a font baked at 48 gives 0.5.
    float k = size / font_.pixelHeight();
    float lineH = size * 1.15f;
    // Half the block's height above the rect's middle. At size 40 a line takes 46, so two lines in
    // a rect 100 high at y = 0 start from 50 + 46 = 96.
    float top = r.y + r.h * 0.5f + lineH * float(lines.size()) * 0.5f;
    std::vector<GlyphQuad>& quads = textQuads_;
    for (size_t li = 0; li < lines.size(); ++li) {
        // shape appends, so the last line's glyphs have to go first.
        quads.clear();
        float width = font_.shape(lines[li], quads) * k;
        float x = align == TextLabel::Align::Left    ? r.x
                  : align == TextLabel::Align::Right ? r.x + r.w - width
                                                     : r.x + (r.w - width) * 0.5f;
        // Goes down past the earlier lines, then half the extra line spacing (3 at size 40), then
        // the ascent, from the line's top to its baseline.
        float baseline = top - float(li) * lineH - (lineH - size) * 0.5f - font_.ascent() * k;
        for (auto& q : quads) {
            // Glyph offsets are y down from the baseline; the canvas is y up.
            ui::Rect g{x + q.p0.x * k, baseline - q.p1.y * k, (q.p1.x - q.p0.x) * k, (q.p1.y - q.p0.y) * k};
            addQuad(g, fontUv(q.uv0, q.uv1), c, 1, 0, cv, clip);
        }
    }
}

// Draws an object before its children, so children cover their parent and later siblings cover
// earlier ones. An object without a UiRect draws nothing itself and hands its parent's rect down.
// The early returns come before turn_ and textScale_ change, so they have nothing to restore.
void InterfacePass::widgets(SceneObject& o, const ui::Rect& parent, const ui::Canvas& cv, const ui::Rect* clip) {
    // Called for roots, then for the children of drawn objects: the object's own flag is enough.
    if (!o.activeSelf() || o.destroyed()) return;
    auto* rect = o.get<UiRect>();
    if (rect && rect->hidden) return;
    ui::Rect r = parent;
    const ui::Turn parentTurn = turn_;
    const float parentTextScale = textScale_;
    if (rect) {
        r = ui::placed(o, *rect, parent);
        if (SceneObject* p = o.parent())
            if (auto* view = p->get<ScrollView>(); view && view->content == &o) r = ui::scrolledContent(*view, parent, r);
        // Turns about the pivot, a fraction of the rect, and adds to the turn inherited from
        // above, so the whole subtree turns with the object.
        if (const float z = ui::zDegrees(o); z != 0)
            turn_ = turn_.then(z, {r.x + rect->pivot.x * r.w, r.y + rect->pivot.y * r.h});
        const Vec3 k = o.localScale();
        // The smaller of the two scales keeps glyphs in proportion, and a negative scale counts as
        // 0. Scales multiply down the tree: 0.5 inside 0.5 draws a 40-unit font at 10.
        textScale_ *= std::max(0.0f, std::min(k.x, k.y));
        Button* button = o.get<Button>();
        auto* dropdown = o.get<Dropdown>();
        auto* bar = o.get<ScrollBar>();
        if (auto* img = o.get<Image>(); img && img->enabled()) {
            Color c = img->colour;
            ui::Rect drawn = r;
            if (auto* control = o.get<TouchControl>(); control && control->enabled() && control->showsPressed()) {
                // Pushed in: darker and a little smaller.
                c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
                // 3% off each side, which keeps the picture centred.
                drawn = {r.x + r.w * 0.03f, r.y + r.h * 0.03f, r.w * 0.94f, r.h * 0.94f};
            } else if (button && button->enabled()) {
                if (!button->interactable) {
                    c = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.6f};
                } else if (interaction_ && interaction_->heldButton() == button && interaction_->heldInside()) {
                    // The darker look goes away while the pointer has slid off the held button.
                    c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
                }
            }
            addPicture(drawn, img->picture, c, cv, clip, img->rotation, img->crop);
        } else if (dropdown && dropdown->enabled()) {
            addPicture(r, "button", Color{0.95f, 0.95f, 0.95f, 1}, cv, clip);
        }
        if (bar && bar->enabled()) {
            if (!o.get<Image>()) addPicture(r, "rounded", Color{0, 0, 0, 0.35f}, cv, clip);
            addPicture(ui::scrollHandle(*bar, r), bar->handlePicture, Color{1, 1, 1, 0.9f}, cv, clip);
        }
        if (dropdown && dropdown->enabled()) {
            int v = dropdown->value();
            // A value outside the options, as with an empty list, shows no text.
            if (v >= 0 && v < int(dropdown->options.size()))
                // Beside the arrow, which takes a square at the list's right end.
                addText({r.x, r.y, std::max(0.0f, r.w - r.h), r.h}, dropdown->options[size_t(v)],
                        std::min(36.0f, r.h * 0.6f), Color{0.1f, 0.1f, 0.1f, 1}, cv, clip);
        }
        if (auto* label = o.get<TextLabel>(); label && label->enabled())
            addText(r, label->text, label->fontSize, label->colour, cv, clip, label->align);
    }
    ui::Rect childClip;
    const ui::Rect* cclip = clip;
    // A scroll view clips its children but not its own picture. Inside another clip the overlap of
    // both is used, and rects that do not meet give a size of 0, which hides the content.
    // childClip lives on this call's stack, which is enough because addQuad copies the clip into
    // the batch.
    if (rect && o.get<ScrollView>()) {
        childClip = r;
        if (clip) {
            float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
            float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
            childClip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        cclip = &childClip;
    }
    for (SceneObject* ch : o.children()) widgets(*ch, r, cv, cclip);
    // Put back for the siblings, which must not inherit this object's turn and scale.
    turn_ = parentTurn;
    textScale_ = parentTextScale;
}

void InterfacePass::flush(const ui::Canvas& cv) {
    if (verts_.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
    glViewport(0, 0, screen_.width, screen_.height);
    // Order alone decides what covers what. Depth testing and culling are still off when this
    // returns.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage builds up properly: half-opaque over
    // opaque gives 0.5 + 1 * 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The order matters: the atlas program comes last and stays in use, matching the atlas texture
    // and bound = 0 that the loop starts from.
    for (Program* p : {&shaders_.uiExternal, &shaders_.ui}) {
        glUseProgram(p->id);
        glUniform2f(p->loc("uScreen"), float(screen_.width), float(screen_.height));
        glUniform1i(p->loc("uTex"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    GLuint bound = 0;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The buffer gets new storage each time, so the driver need not wait for draws still using the
    // old contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    for (auto& b : batches_) {
        if (!b.count) continue;
        if (b.external != bound) {
            glUseProgram(b.external ? shaders_.uiExternal.id : shaders_.ui.id);
            glBindTexture(GL_TEXTURE_2D, b.external ? b.external : atlasTex_);
            bound = b.external;
        }
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom left with y up, like the canvas, so the clip is
            // scaled but not flipped, unlike the vertices.
            glScissor(GLint(b.clip.x * cv.scale), GLint(b.clip.y * cv.scale), GLsizei(b.clip.w * cv.scale + 0.5f),
                      GLsizei(b.clip.h * cv.scale + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

// interaction may be null: then no button looks held and no list is open.
void InterfacePass::draw(const ui::Interaction* interaction) {
    interaction_ = interaction;
    verts_.clear();
    batches_.clear();
    if (!Runtime::exists()) return;
    ui::Canvas cv = ui::Canvas::forScreen(screen_.width, screen_.height);
    ui::Rect whole{0, 0, cv.width, cv.height};
    ui::rootsInDrawOrder(Runtime::current().objects(), roots_);
    turn_ = {};
    textScale_ = 1;
    // Each root starts with the whole canvas as its parent rect and no clip. widgets restores the
    // turn and scale on return, so the options below are drawn unturned.
    for (SceneObject* o : roots_) widgets(*o, whole, cv, nullptr);
    // The open drop-down list goes over everything.
    if (interaction_)
        if (Dropdown* d = interaction_->openDropdown(); d && d->activeAndEnabled()) {
            // Added after the roots and without a clip, so the options cover other widgets and can
            // reach outside a scroll view. The current value gets a blue tint.
            for (int i = 0; i < int(d->options.size()); ++i) {
                ui::Rect r = interaction_->optionRect(*d, i);
                bool current = i == d->value();
                addPicture(r, "white", current ? Color{0.8f, 0.87f, 1, 1} : Color{1, 1, 1, 1}, cv, nullptr);
                addText(r, d->options[size_t(i)], std::min(36.0f, r.h * 0.6f), Color{0.1f, 0.1f, 0.1f, 1}, cv, nullptr);
            }
        }
    flush(cv);
}

}  // namespace ts::render
