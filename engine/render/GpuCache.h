#pragma once
// What the renderer keeps on the GPU: a vertex/index buffer pair per mesh, generated
// textures at the current quality limit, a framebuffer per render texture, and the
// shared buffer of per-instance model matrices. Entries of gone meshes and render
// textures are freed by sweep() (and when looked up again).
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Mesh.h"
#include "platform/RenderTexture.h"

namespace ts::render {

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vec3 centre{0.0f};  // bounds in object space
    float radius = 0;
    Vec3 lo{0.0f}, hi{0.0f};
    // Many of its faces look straight along an axis (a fence's bars): seen from past its
    // bounds on a side, those looking away from that side face away from the eye, and a
    // variant without them is drawn (see GpuCache::facing). Made when first asked for,
    // sharing this one's vertices; empty for the others.
    bool splitsByFacing = false;
    std::vector<GpuMesh> facing;
};

struct Target {
    std::weak_ptr<RenderTexture> source;
    std::string name;
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

// Log warnings, each text once.
class WarnOnce {
public:
    void operator()(const std::string& msg);
private:
    std::set<std::string> seen_;
};

class GpuCache {
public:
    // baseInstance: draws can start at an instance, so mesh arrays point into the
    // instance buffer once and for all.
    explicit GpuCache(bool baseInstance);

    // The mesh's buffers, made on first use; nullptr for an empty mesh.
    GpuMesh* mesh(const MeshRef& m);
    // What of `g` can face an eye at `eye` (object space): `g` itself, or for a mesh that
    // splits by facing and an eye past its bounds, the variant without the faces that look
    // straight away from the eye. The same picture with back faces culled.
    GpuMesh* facing(GpuMesh& g, Vec3 eye);
    // Off: every mesh is drawn whole (for comparing pictures).
    static inline bool splitByFacing = true;
    // A generated texture by name (or a render texture's colour); unknown names draw white.
    GLuint texture(const std::string& name);
    // Width of the uploaded base level of a generated texture, making it if needed;
    // 0 for an unknown name.
    int textureWidth(const std::string& name);
    // The framebuffer of a render texture, remade when its size changed.
    Target* target(const RenderTextureRef& rt);
    Target* targetByName(const std::string& name);
    // Frees the render texture's framebuffer now, if it has one.
    void release(const RenderTexture& rt);
    // Whether the render texture has a framebuffer of its current size already.
    bool hasTarget(const RenderTexture& rt) const;
    // The render texture a planar-mirror material shows, or nullptr.
    Target* reflectionOf(const Material& m) {
        if (m.textures.empty()) return nullptr;
        auto it = m.textures.find("_ReflectionTex");
        return it != m.textures.end() ? targetByName(it->second) : nullptr;
    }
    // Per-instance model matrices (16 floats each) for the next draws; the buffer grows
    // as needed and stays bound to GL_ARRAY_BUFFER.
    void uploadInstances(const float* data, size_t bytes);
    GLuint instanceBuffer() const { return instanceVbo_; }
    bool baseInstance() const { return baseInstance_; }

    void sweep();
    size_t meshCount() const { return meshes_.size(); }
    WarnOnce warnOnce;

private:
    void layOut(GLuint vbo, GLuint ibo, const std::vector<uint32_t>& indices);
    struct Texture {
        GLuint id = 0;
        int limit = 0;
        int width = 0;
    };
    bool baseInstance_;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<std::string, Texture> textures_;
    std::map<const RenderTexture*, Target> targets_;
};

}  // namespace ts::render
