#pragma once
// What the renderer draws: cameras, lights, meshes and materials.
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Mesh.h"
#include "platform/RenderSettings.h"
#include "platform/RenderTexture.h"
#include "platform/WorldSnapshot.h"

namespace ts {

class MeshRenderer : public Component {
public:
    MeshRef mesh;
    bool castShadows = true;
    // Further meshes drawn with the renderer, each with its own material, at the same
    // places: the other materials of a model. The renderer's material is the first part's.
    struct Part {
        MeshRef mesh;
        MaterialRef material;
    };
    std::vector<Part> moreParts;
    // Where the meshes are drawn, relative to the object: once at the object when empty,
    // else once at each (a row of trees, the lamp posts of a yard), in one draw.
    std::vector<Mat4> instances;
    // Fills the renderer in (mesh, material, instances) the first time a renderer is
    // about to draw it, then is dropped. Headless runs never draw, so geometry that is
    // only seen (models, scenery) is neither read nor built there.
    std::function<void(MeshRenderer&)> prepare;
    MaterialRef sharedMaterial() const { return shared_; }
    void setSharedMaterial(MaterialRef m) { shared_ = std::move(m); own_.reset(); }
    // This renderer's own copy of its material, made from the shared one on first use.
    MaterialRef material();
    // Gives this renderer its own material (the shared one stays as it is).
    void setMaterial(MaterialRef m) { own_ = std::move(m); }
    // The material drawn: the own copy when there is one, else the shared one.
    MaterialRef drawn() const { return own_ ? own_ : shared_; }
private:
    MaterialRef shared_;
    MaterialRef own_;
};

// Particles drifting down through a box that goes with the viewing camera: falling snow.
// Drawn only, all of them in one draw: each one's place comes from its number and the
// game time on the GPU, so nothing per particle is kept, stepped or sent, and headless
// runs pay nothing. A particle stays where it is in the world as the camera moves, until
// it leaves the box and comes in again at the other side; it fades out towards the box's
// edges and close to the eye. The object's place is not used; its layer is.
class ParticleField : public Component {
public:
    int count = 2000;
    Vec3 extent{40, 16, 40};     // the box round the eye, metres
    float above = 4;             // how far the box's centre is above the eye, metres
    Vec3 fall{0.3f, -1.2f, 0.15f};  // drift, metres per second (each particle 0.7 to 1.3 times it)
    float sway = 0.4f;           // side to side, metres
    float size = 0.08f;          // across, metres (each particle 0.6 to 1.4 times it)
    Color colour{1, 1, 1, 0.9f};
    std::string texture = "flake";  // a surface texture, its alpha the particle's shape
};

class Camera : public Component {
public:
    enum class Clear { Colour, Sky, DepthOnly };
    Clear clear = Clear::Sky;
    Color clearColour{0.2f, 0.3f, 0.4f, 1};
    float fieldOfView = 60;   // vertical, degrees
    float nearClip = 0.1f, farClip = 500;
    bool orthographic = false;
    float orthographicSize = 5;
    float aspect = 0;         // 0: from the target
    uint32_t cullingMask = 0xffffffffu;
    float depth = 0;          // lower draws first
    RenderTextureRef target;  // nullptr: the screen
    // With a target: draws every N-th frame (cameras that share N take turns), and at
    // once in the first frame it is enabled or its texture is new.
    int refreshEvery = 1;
    bool invertCulling = false;
    // The part of the picture drawn, (x0, y0, x1, y1) in 0..1 of its width and height from
    // the bottom left: outside it the picture is left as it is, and what would only land
    // there is not drawn.
    Vec4 drawnPart{0, 0, 1, 1};
    bool useObliquePlane = false;
    Vec4 obliquePlane{0, 1, 0, 0};  // camera-space clip plane

    // World to camera (view) matrix: the camera looks along its object's +Z, the
    // view space along -Z. An explicit matrix replaces the one from the transform.
    Mat4 worldToCameraMatrix() const {
        if (view_) return *view_;
        Mat4 m = glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
        return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(m);
    }
    void setWorldToCameraMatrix(const Mat4& m) { view_ = m; }
    void resetWorldToCameraMatrix() { view_.reset(); }
    // Projection for a target of the given aspect (used when `aspect` is 0).
    Mat4 projectionMatrix(float targetAspect = 16.0f / 9.0f) const {
        if (projection_) return *projection_;
        float a = aspect > 0 ? aspect : targetAspect;
        Mat4 p = orthographic ? glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize,
                                           orthographicSize, nearClip, farClip)
                              : glm::perspective(glm::radians(fieldOfView), a, nearClip, farClip);
        return useObliquePlane ? obliqueOf(p, obliquePlane) : p;
    }
    void setProjectionMatrix(const Mat4& m) { projection_ = m; }
    void resetProjectionMatrix() { projection_.reset(); }
    // This camera's projection with its near plane replaced by a view-space plane
    // (a, b, c, d), a x + b y + c z + d = 0, facing away from the camera.
    Mat4 calculateObliqueMatrix(Vec4 plane, float targetAspect = 16.0f / 9.0f) const {
        return obliqueOf(projectionMatrix(targetAspect), plane);
    }
    static Mat4 obliqueOf(Mat4 p, Vec4 plane) {
        auto sgn = [](float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
        Vec4 q = glm::inverse(p) * Vec4(sgn(plane.x), sgn(plane.y), 1.0f, 1.0f);
        Vec4 c = plane * (2.0f / glm::dot(plane, q));
        for (int col = 0; col < 4; ++col) p[col][2] = c[col] - p[col][3];
        return p;
    }
    // Draws this camera now, into its target (the renderer installs the hook;
    // without a renderer nothing is drawn, only the count grows).
    void render() {
        ++renders_;
        if (renderHook) renderHook(*this);
    }
    int renders() const { return renders_; }
    static inline std::function<void(Camera&)> renderHook;
    // Width over height of what the camera is drawing into: set by the renderer before
    // the render hooks of a pass run (16:9 until a renderer has drawn the camera).
    float targetAspect() const { return targetAspect_; }
    void setTargetAspect(float a) { targetAspect_ = a; }

    // The cameras enabled on active objects, in no particular order: finding one costs
    // the cameras, not a look through every object's components.
    static const std::vector<Camera*>& live();
    void onEnable() override;
    void onDisable() override;
    ~Camera() override;

private:
    std::optional<Mat4> view_, projection_;
    int renders_ = 0;
    float targetAspect_ = 16.0f / 9.0f;
};

// A camera's own sky, drawn when it clears to the sky.
class Skybox : public Component {
public:
    MaterialRef material;  // colour: the sky at the zenith; "horizon" texture property unused
};

class Light : public Component {
public:
    enum class Kind { Directional, Point, Spot };
    Kind kind = Kind::Point;
    Color colour;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;  // degrees
    bool shadows = false;  // directional lights only
    // A light of no range lights nothing: a lamp whose intensity only says it is on.
};

class AudioSource : public Component {
public:
    std::string clip;  // name of a synthesised sound
    std::string group = "effects";  // whose volume it follows (Audio::groupVolume)
    bool loop = false;
    float volume = 1, pitch = 1;
    bool playOnWake = false;
    void play() { playing_ = true; ++plays_; }
    void stop() { playing_ = false; }
    bool playing() const { return playing_; }
    int plays() const { return plays_; }
    void wake() override { if (playOnWake) play(); }
private:
    bool playing_ = false;
    int plays_ = 0;
};

}  // namespace ts
