#pragma once
// The interface pass: every widget over the scene, in hierarchy order, then the open
// drop-down list on top. Pictures and the font's glyphs share one atlas texture, so
// consecutive widgets batch into one draw; render textures shown by an image and
// scroll-view clipping start a new batch.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/GpuCache.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"
#include "engine/render/Textures.h"
#include "engine/render/UiLayout.h"
#include "platform/Widgets.h"

namespace ts::render {

class InterfacePass {
public:
    // Builds the atlas with every picture known now.
    InterfacePass(Shaders& shaders, GpuCache& gpu, const Screen& screen, FrameStats& stats);

    // interaction: pointer state for pressed looks and the open drop-down list (may be null).
    void draw(const ui::Interaction* interaction);

private:
    struct Vertex {
        float x, y, u, v;
        uint8_t c[4];
        float mode;
    };
    struct Batch {
        size_t first, count;
        GLuint external;
        ui::Rect clip;
        bool clipped;
    };

    // The next free atlas cell for a picture: its top-left pixel, and its rect noted.
    void takeCell(const std::string& name, const Pixels& p, int& cx, int& cy);
    // A picture whose name became known after the atlas was made (registered later).
    bool addToAtlas(const std::string& name);
    // An object's widgets, then its children's.
    void widgets(SceneObject& o, const ui::Rect& parent, const ui::Canvas& canvas, const ui::Rect* clip);
    // Appends to the vertex list: a rect in canvas units with atlas (or, with
    // `external`, render texture) coordinates; clip: a scroll view's rect, or null.
    // degrees: turned clockwise about the rect's centre, then by the widget's turn.
    void addQuad(const ui::Rect& r, Vec4 uv, Color c, float mode, GLuint external, const ui::Canvas& canvas,
                 const ui::Rect* clip, float degrees = 0);
    // crop: the part of the picture shown (left, top, right, bottom in 0..1, top 0).
    void addPicture(const ui::Rect& r, const std::string& picture, Color c, const ui::Canvas& canvas,
                    const ui::Rect* clip, float degrees = 0, Vec4 crop = Vec4(0, 0, 1, 1));
    void addText(const ui::Rect& r, const std::string& text, float size, Color c, const ui::Canvas& canvas,
                 const ui::Rect* clip, TextLabel::Align align = TextLabel::Align::Centre);
    // Draws the vertex list, one draw per batch.
    void flush(const ui::Canvas& canvas);
    // Glyph texture coordinates (in the font's own atlas) to the interface atlas.
    Vec4 fontUv(Vec2 uv0, Vec2 uv1) const;

    Shaders& shaders_;
    GpuCache& gpu_;
    const Screen& screen_;
    FrameStats& stats_;
    const ui::Interaction* interaction_ = nullptr;
    // The turn and the text scale of the widget being drawn (its own and its parents').
    ui::Turn turn_;
    float textScale_ = 1;

    GLuint atlasTex_ = 0, vao_ = 0, vbo_ = 0;
    std::map<std::string, Vec4> atlasRects_;  // uv0.xy, uv1.xy
    int atlasCells_ = 0;
    std::set<std::string> notPictures_;
    FontAtlas font_;
    bool fontTried_ = false;
    std::vector<Vertex> verts_;
    std::vector<Batch> batches_;
    std::vector<SceneObject*> roots_;  // in drawing order, kept between frames
    std::vector<std::string_view> textLines_;
    std::vector<GlyphQuad> textQuads_;
};

}  // namespace ts::render
