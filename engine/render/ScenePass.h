#pragma once
// The scene pass: the sun's shadow map (fitted to the main camera's view, filtered),
// then one camera at a time into its render texture or the screen. Per camera: frustum
// culling (place by place for renderers drawn at several), the objects' render hooks (which
// may draw another camera first: a mirror), then plain colours, textured surfaces and
// planar mirrors front to back, the sky where nothing was drawn, and see-through
// surfaces back to front, then particle fields. Draws are instanced, one per mesh and
// material, one per particle field.
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/GpuCache.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shaders.h"

namespace ts::render {

struct Frustum;

class ScenePass {
public:
    // gles: the context is OpenGL ES (its base-instance draw is the extension's).
    ScenePass(Shaders& shaders, GpuCache& gpu, const Frame& frame, const Screen& screen, FrameStats& stats,
              bool gles);

    // The sun's shadow map around what `main` looks at (none without a shadow-casting
    // directional light, with shadows off or without a main camera). Casters that have
    // stood still for a while are kept in a map of their own, drawn again only when the
    // region moves on or one of them changes; the others are drawn over a copy of it
    // each frame.
    void renderShadowMap(const Camera* main);
    void renderCamera(Camera& cam);
    // Hands the draws submitted so far to the driver after about this much work (in
    // triangles, a draw counting as kDrawCost of them), and at the end of the shadow
    // pass; 0: never. For a rasteriser that starts shading a batch only once it is
    // flushed and waits for us meanwhile (Mesa's llvmpipe): its threads then shade one
    // part while the next is submitted. A GPU batches better on its own.
    void setFlushBudget(long cost) { flushBudget_ = cost; }
    static constexpr long kDrawCost = 100;

private:
    struct DrawItem {
        GpuMesh* mesh;
        const Material* material;
        Mat4 model;
        bool shadows;
        float depth = 0;  // distance of the bounds' centre from the eye
        float size = 0;   // bounding radius in the world
        bool inShadowReach = true;  // some of it nearer along the view than the sun's shadows reach
    };
    enum class Order { Any, FrontToBack, BackToFront };
    struct LocalLight {
        Vec3 pos;
        float range;
        Vec3 colour;
        Vec3 dir;
        float cosHalf;  // -2 for point lights
        float distance;
    };
    struct Group {
        size_t first, count;
        float key;
        bool inShadowReach;  // any of its items
    };
    // Lists of one camera; one set per nesting level, as a hook may draw a camera
    // while another is being drawn.
    struct Scratch {
        std::vector<MeshRenderer*> visible;
        std::vector<DrawItem> items, plainItems, mirrorItems, blendItems;
        std::vector<LocalLight> lights;
    };

    // programFor(shiny, shadowed, added): binds the lit program for a material with or
    // without shine, with or without the sun's shadow, or the one for light added to what
    // lies beneath (Material::Blend::Light), and returns it, for its material uniforms;
    // empty for the shadow pass.
    using ProgramFor = std::function<const LitProgram&(bool shiny, bool shadowed, bool added)>;
    void drawItems(std::vector<DrawItem>& items, const ProgramFor& programFor, Order order = Order::Any);
    void drawSky(Camera& cam, const Mat4& viewProj, Vec3 sunDir, Vec3 sunColour);
    // The particle fields the camera sees, one draw each, over everything else.
    // pixelsPerMetre: across the picture at unit distance along the view; w, h: the
    // picture's size; scissored: drawing is cut to a part of it already.
    void drawParticles(Camera& cam, const Mat4& viewProj, const Mat4& view, Vec3 sunColour, float pixelsPerMetre, int w,
                       int h, bool scissored);

    Shaders& shaders_;
    GpuCache& gpu_;
    const Frame& frame_;
    const Screen& screen_;
    FrameStats& stats_;
    bool gles_;

    // A caster as last seen: where, what and since which frame it has stood so.
    struct CasterState {
        Mat4 model{1.0f};
        std::weak_ptr<const Mesh> mesh;  // compared by owner: a mesh made later at the same address is another
        float shape = 0;                 // a sum over its other parts and places, to notice a change in them
        long still = 0, seen = 0;
        bool inStill = false;  // drawn into the still casters' map as it is now
    };
    struct ShadowView {
        Vec3 dir{0.0f}, centre{0.0f};
        float radius = 0;
        bool operator==(const ShadowView&) const = default;
    };
    // A rect of shadow map texels, x0 and y0 inclusive, x1 and y1 exclusive.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    // Draws the still or the moving casters into the bound map; returns the texels they may cover.
    TexelRect drawCasters(const Frustum& fr, bool still);

    GLuint shadowFbo_ = 0, shadowTex_ = 0;      // the map sampled this frame when casters move
    GLuint stillFbo_ = 0, stillTex_ = 0;        // the casters that stand still
    GLuint shownShadow_ = 0;                    // the one the lit programs sample
    // The moving casters' map holds the still casters' map outside this rect (where the
    // moving ones were drawn last); invalid after the still ones were drawn again.
    TexelRect movedRect_;
    bool movedCopyValid_ = false;
    std::unordered_map<const MeshRenderer*, CasterState> casters_;
    long shadowFrame_ = 0;
    ShadowView stillView_;
    bool stillValid_ = false;
    size_t stillCount_ = 0;
    Mat4 lightViewProj_{1.0f};
    float shadowTexel_ = 0.1f;  // world size of a shadow map texel
    bool shadowValid_ = false;
    GLuint skyVao_ = 0;
    GLuint particleVao_ = 0;  // no attributes: a particle's number is its vertex's
    std::vector<float> instanceData_;
    std::vector<Group> groups_;
    std::vector<DrawItem> shadowItems_;
    int depthOfNesting_ = 0;
    long flushBudget_ = 0, sinceFlush_ = 0;
    // Counts a draw against the flush budget, flushing when it is spent.
    void spend(long triangles);
    std::deque<Scratch> scratch_;  // a deque keeps references valid as it grows
};

}  // namespace ts::render
