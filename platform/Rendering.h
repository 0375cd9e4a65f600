#pragma once
// What the renderer draws: cameras, lights, meshes and materials.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace ts {

struct Material {
    std::string name;
    Color colour;
    std::string mainTexture;  // name of a generated texture, empty for none
    Vec2 mainTextureOffset{0, 0};
    Vec2 mainTextureScale{1, 1};
    std::map<std::string, std::string> textures;  // named texture properties
};
using MaterialRef = std::shared_ptr<Material>;

// Geometry in object space. Headless runs keep it for bounds and colliders.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> indices;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
    void computeBounds();
};
using MeshRef = std::shared_ptr<const Mesh>;

class MeshRenderer : public Component {
public:
    MeshRef mesh;
    bool castShadows = true;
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

struct RenderTexture {
    std::string name;
    int width = 256, height = 256;
};
using RenderTextureRef = std::shared_ptr<RenderTexture>;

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
    bool invertCulling = false;
    bool useObliquePlane = false;
    Vec4 obliquePlane{0, 1, 0, 0};  // camera-space clip plane
};

class Light : public Component {
public:
    enum class Kind { Directional, Point, Spot };
    Kind kind = Kind::Point;
    Color colour;
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    bool shadows = false;
};

class AudioSource : public Component {
public:
    std::string clip;  // name of a synthesised sound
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
