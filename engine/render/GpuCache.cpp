/*
 * Uploads meshes, textures and render targets on first request and hands back the cached GL
 * objects afterwards. Meshes and targets are keyed by address and hold a weak pointer to their
 * source, which tells a living entry from one whose address may since have been reused. Textures
 * are keyed by name and uploaded again when the quality limit changes. The mesh vertex arrays
 * share one instance buffer, which uploadInstances refills. Everything here needs the GL context
 * to be current, and sweep has to run now and then to free what belonged to gone sources.
 */
#include "engine/render/GpuCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Textures.h"
#include "platform/RenderSettings.h"
#include "platform/Log.h"

namespace ts::render {

void WarnOnce::operator()(const std::string& msg) {
    if (seen_.insert(msg).second) Log::warning(msg);
}

GpuCache::GpuCache(bool baseInstance) : baseInstance_(baseInstance) { glGenBuffers(1, &instanceVbo_); }

namespace {

void freeMesh(const GpuMesh& g) {
    // Variants borrow the whole mesh's vertex buffer, so they give up just their own array and
    // index buffer; the shared one is deleted once, below. Slots not made yet have vao 0.
    for (const GpuMesh& v : g.facing)
        if (v.vao) {
            glDeleteVertexArrays(1, &v.vao);
            glDeleteBuffers(1, &v.ibo);
        }
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
}

// The face's axis (0 x, 1 y, 2 z) times its side (+1, -1) when it looks straight along
// one, else 0. Faces wind counter-clockwise round their outward normals.
int axisOf(const Mesh& m, size_t tri) {
    const Vec3 a = m.positions[m.indices[tri]], b = m.positions[m.indices[tri + 1]], c = m.positions[m.indices[tri + 2]];
    const Vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // Written as a negation so that a NaN length is turned away along with a triangle of no area.
    if (!(len > 0)) return 0;
    // The tolerance of 0.9999 lets a normal lean about 0.8 degrees off the axis. A normal of (0,
    // -1, 0) gives -2.
    for (int k = 0; k < 3; ++k)
        if (std::abs(n[k]) >= len * 0.9999f) return n[k] > 0 ? k + 1 : -(k + 1);
    return 0;
}

// Which side of the bounds the eye is past on each axis: -1, 0 (within) or +1, as one
// number 0..26 (13: within on every axis).
int sideCode(Vec3 eye, Vec3 lo, Vec3 hi) {
    // Three base-3 digits with x the lowest, each 0 (below), 1 (within) or 2 (above). An eye past
    // the high x side alone gives 1 * 9 + 1 * 3 + 2 = 14. The margin counts an eye on the very
    // edge as within, which keeps the faces there.
    int code = 0;
    for (int k = 2; k >= 0; --k) {
        const float margin = (hi[k] - lo[k]) * 1e-4f + 1e-6f;
        const int side = eye[k] > hi[k] + margin ? 2 : eye[k] < lo[k] - margin ? 0 : 1;
        code = code * 3 + side;
    }
    return code;
}

}  // namespace

// The bound vertex array's layout: position, normal and uv from `vbo`, the triangles from
// `ibo`, and the per-instance model matrix from the shared instance buffer (with base
// instances the pointers stay put and each draw names its first instance). Unbinds the array.
void GpuCache::layOut(GLuint vbo, GLuint ibo, const std::vector<uint32_t>& indices) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
    // The index buffer binding is stored in the bound vertex array, so the caller has to bind the
    // array first.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // A matrix takes four attributes, 3 to 6, one 16-byte column each, advancing once per
    // instance. Without base instances the pointers are left unset here.
    for (int k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(GLuint(3 + k));
        glVertexAttribDivisor(GLuint(3 + k), 1);
        if (baseInstance_)
            glVertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, 64, (void*)(size_t(k) * 16));
    }
    glBindVertexArray(0);
}

// The data is uploaded once: later changes to the same Mesh object do not reach the GPU. The
// pointer returned stays good until the entry is erased, by sweep or by a lookup that finds its
// source gone.
GpuMesh* GpuCache::mesh(const MeshRef& m) {
    auto it = meshes_.find(m.get());
    if (it != meshes_.end()) {
        // An expired source means a new mesh now sits at the old one's address, so the old buffers
        // must not be served for it.
        if (!it->second.source.expired()) return &it->second;
        freeMesh(it->second);
        meshes_.erase(it);
    }
    if (m->positions.empty() || m->indices.empty()) return nullptr;
    GpuMesh g;
    g.source = m;
    size_t n = m->positions.size();
    std::vector<float> v(n * 8);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = m->positions[i];
        // Missing normals point up and missing uvs are zero, so a mesh with short arrays still
        // fills the 8 floats per vertex.
        Vec3 nr = i < m->normals.size() ? m->normals[i] : Vec3(0, 1, 0);
        Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2(0.0f);
        float* d = &v[i * 8];
        d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nr.x, d[4] = nr.y, d[5] = nr.z, d[6] = uv.x, d[7] = uv.y;
    }
    Vec3 lo = m->positions[0], hi = lo;
    for (auto& p : m->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    g.centre = (lo + hi) * 0.5f;
    g.radius = glm::length(hi - lo) * 0.5f;
    g.lo = lo;
    g.hi = hi;
    // Worth the variants where a view from outside may leave out a quarter of the
    // triangles or more: half of them looking along an axis, and enough of them.
    size_t aligned = 0;
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) aligned += axisOf(*m, t) != 0;
    // A mesh of 100 triangles splits when at least 50 of them look along an axis; one of 90 is
    // drawn whole.
    g.splitsByFacing = m->indices.size() / 3 >= 96 && aligned * 2 >= m->indices.size() / 3;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    layOut(g.vbo, g.ibo, m->indices);
    g.count = GLsizei(m->indices.size());
    return &(meshes_[m.get()] = g);
}

GpuMesh* GpuCache::facing(GpuMesh& g, Vec3 eye) {
    if (!g.splitsByFacing || !splitByFacing) return &g;
    const int code = sideCode(eye, g.lo, g.hi);
    if (code == 13) return &g;
    // Sized for all the codes at once, so pointers to variants handed out earlier are not moved by
    // a later one.
    if (g.facing.empty()) g.facing.resize(27);
    GpuMesh& v = g.facing[size_t(code)];
    if (v.vao) return &v;
    MeshRef m = g.source.lock();
    // The triangles are read back from the source mesh; once it is gone, the whole mesh is drawn
    // instead.
    if (!m) return &g;
    int side[3];
    // Undoes sideCode: 14 becomes +1, 0, 0, so the faces looking towards -x are dropped.
    for (int k = 0, c = code; k < 3; ++k, c /= 3) side[k] = c % 3 - 1;
    std::vector<uint32_t> kept;
    kept.reserve(m->indices.size());
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
        const int a = axisOf(*m, t);
        const int k = std::abs(a) - 1;
        if (a != 0 && side[k] != 0 && (a > 0 ? 1 : -1) == -side[k]) continue;  // looks away from the eye
        kept.insert(kept.end(), m->indices.begin() + std::ptrdiff_t(t), m->indices.begin() + std::ptrdiff_t(t + 3));
    }
    // Copies the bounds, source and shared vertex buffer. The copied array and index buffer names
    // belong to the whole mesh and are replaced below before anything is written through them.
    v = g;
    v.facing.clear();
    v.splitsByFacing = false;
    v.count = GLsizei(kept.size());
    glGenVertexArrays(1, &v.vao);
    glGenBuffers(1, &v.ibo);
    glBindVertexArray(v.vao);
    layOut(g.vbo, v.ibo, kept);
    return &v;
}

GLuint GpuCache::texture(const std::string& name) {
    if (name.empty()) return texture("white");
    // Render textures come first, so one hides a generated texture of the same name.
    if (Target* t = targetByName(name)) return t->colour;
    int limit = std::clamp(RenderSettings::textureLimit, 0, 4);
    auto it = textures_.find(name);
    if (it != textures_.end() && it->second.limit == limit) return it->second.id;
    Pixels p;
    if (!surfaceTexture(name, p)) {
        warnOnce("no texture named \"" + name + "\"; drawing it white");
        // The check for "white" itself ends the recursion if even that cannot be made.
        return name == "white" ? 0 : texture("white");
    }
    for (int i = 0; i < limit; ++i) p = halve(p);
    Texture& t = textures_[name];
    // A changed limit uploads into the same id.
    if (!t.id) glGenTextures(1, &t.id);
    t.limit = limit;
    t.width = p.width;
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, p.width, p.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t.id;
}

// An unknown name gets white's id from texture but no entry of its own, hence the 0.
int GpuCache::textureWidth(const std::string& name) {
    if (!texture(name)) return 0;
    auto it = textures_.find(name);
    return it != textures_.end() ? it->second.width : 0;
}

namespace {
void freeTarget(const Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.colour);
    glDeleteRenderbuffers(1, &t.depth);
}
}  // namespace

Target* GpuCache::target(const RenderTextureRef& rt) {
    auto it = targets_.find(rt.get());
    if (it != targets_.end() && (it->second.source.expired() || it->second.width != rt->width ||
                                it->second.height != rt->height)) {
        freeTarget(it->second);
        targets_.erase(it);
        it = targets_.end();
    }
    if (it != targets_.end()) {
        // Refreshed at each lookup, so targetByName follows a renamed render texture.
        it->second.name = rt->name;
        return &it->second;
    }
    Target t;
    t.source = rt;
    t.name = rt->name;
    t.width = std::max(1, rt->width);
    t.height = std::max(1, rt->height);
    glGenTextures(1, &t.colour);
    glBindTexture(GL_TEXTURE_2D, t.colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There are no mipmaps, and GL's default minifying filter would need them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, t.width, t.height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // An incomplete target is still cached and returned, with a warning. The new framebuffer is
    // left bound.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        warnOnce("render texture \"" + rt->name + "\" is incomplete");
    return &(targets_[rt.get()] = t);
}

void GpuCache::release(const RenderTexture& rt) {
    auto it = targets_.find(&rt);
    if (it == targets_.end()) return;
    freeTarget(it->second);
    targets_.erase(it);
}

Target* GpuCache::targetByName(const std::string& name) {
    for (auto it = targets_.begin(); it != targets_.end(); ++it)
        if (!it->second.source.expired() && it->second.name == name) return &it->second;
    return nullptr;
}

bool GpuCache::hasTarget(const RenderTexture& rt) const {
    auto t = targets_.find(&rt);
    return t != targets_.end() && !t->second.source.expired() && t->second.width == rt.width &&
           t->second.height == rt.height;
}

void GpuCache::uploadInstances(const float* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceCapacity_) {
        // At least doubles, so steady growth reallocates rarely: with room for 640 bytes, a
        // request for 704 makes it 1280. Each upload starts at offset 0 and overwrites the
        // previous matrices.
        instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

// Pointers from mesh, facing and target for swept entries are invalid afterwards. Generated
// textures are not touched.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        freeMesh(it->second);
        it = meshes_.erase(it);
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (!it->second.source.expired()) {
            ++it;
            continue;
        }
        freeTarget(it->second);
        it = targets_.erase(it);
    }
}

}  // namespace ts::render
