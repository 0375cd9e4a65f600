#include "platform/Models.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "engine/models/PartsOrNothing.h"
#include "platform/FileSystem.h"
#include "platform/Log.h"

namespace ts::models {

namespace {

// One model as the cache keeps it. parent, standIns and standsIn have one entry per glTF node,
// under the node's own index. After load() returns only `made` changes, so the rest is read
// without a lock.
struct Loaded {
    std::string file;  // as named in messages: models/NAME.gltf
    tinygltf::Model gltf;
    std::vector<MaterialRef> materials;
    // For primitives that name no material; it carries the model's name.
    MaterialRef fallback;
    std::vector<int> parent;  // of each node, -1 for roots
    // Each node's stand-ins (extras "standIns"), largest first, and which nodes stand in
    // for another (drawn only in its place, never as a part of the whole model).
    struct StandIn {
        int node;
        // In pixels, over 0 and strictly falling along the list, which load() checks.
        float below;
    };
    std::vector<std::vector<StandIn>> standIns;
    std::vector<bool> standsIn;
    // Meshes handed out so far: a node whose geometry equals one of them (the wheels of a
    // side) gets the same mesh, so that the renderer draws them in one call.
    std::mutex madeMutex;
    // Weak, so the list keeps no mesh alive: once its last user lets go, the entry expires and
    // shared() drops it.
    std::vector<std::weak_ptr<const Mesh>> made;
};

// The name is not compared, so a node may get a mesh that carries another node's name. Numbers
// must match exactly. Comparing `simpler` as a reference is enough because the smaller meshes went
// through shared() first, so equal ones are already one object.
bool sameGeometry(const Mesh& a, const Mesh& b) {
    return a.indices == b.indices && a.positions == b.positions && a.normals == b.normals && a.uvs == b.uvs &&
           a.simpler == b.simpler && a.simplerBelow == b.simplerBelow;
}

// The mesh handed out before with the same geometry, or `mesh` itself from now on.
MeshRef shared(Loaded& m, Mesh&& mesh) {
    // Held from the search to the insertion, or two threads with equal geometry could both add
    // theirs.
    std::lock_guard lock(m.madeMutex);
    for (auto it = m.made.begin(); it != m.made.end();) {
        if (MeshRef had = it->lock()) {
            if (sameGeometry(*had, mesh)) return had;
            ++it;
        } else {
            it = m.made.erase(it);
        }
    }
    auto made = std::make_shared<const Mesh>(std::move(mesh));
    m.made.push_back(made);
    return made;
}

// The mutex guards every other field. A model enters the map only once it has passed all of
// load()'s checks.
struct Cache {
    std::mutex mutex;
    std::filesystem::path folder;  // empty: the data folder's models/
    std::set<std::string> told;    // models whose fault the log has
    std::map<std::string, std::shared_ptr<Loaded>> models;
    // Successful reads since the folder was last set; answers from the cache do not count.
    int read = 0;
};
Cache& cache() {
    static Cache c;
    return c;
}

[[noreturn]] void fail(const std::string& file, const std::string& why) { throw ModelError(file + ": " + why); }

// External buffers (an artist's .bin beside the .gltf) are read through the game's file system.
bool exists(const std::string& path, void*) {
    // The whole file is read just to learn whether it is there, and the bytes are dropped.
    std::string bytes, why;
    return fileSystem().readFile(path, bytes, why);
}
// Paths are used as written, with no home folder or environment variables filled in.
std::string expand(const std::string& path, void*) { return path; }
bool readWhole(std::vector<unsigned char>* out, std::string* err, const std::string& path, void*) {
    std::string bytes, why;
    if (!fileSystem().readFile(path, bytes, why)) {
        if (err) *err = path + ": " + why;
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}
bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err = "models are not written here";
    return false;
}
// Image textures are not drawn; the game's own textures are named in a material's extras.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    // True reports the image as loaded; false would make the reader refuse the whole file.
    return true;
}

// Missing colour channels count as 1, so {0.5, 0.2} gives 0.5, 0.2, 1 and the alpha passed in.
Color colourOf(const std::vector<double>& v, float alpha = 1) {
    auto at = [&](size_t i, float d) { return i < v.size() ? float(v[i]) : d; };
    return {at(0, 1), at(1, 1), at(2, 1), v.size() > 3 ? at(3, 1) : alpha};
}

MaterialRef convert(const tinygltf::Material& m) {
    auto out = std::make_shared<Material>();
    out->name = m.name;
    const auto& pbr = m.pbrMetallicRoughness;
    out->colour = colourOf(pbr.baseColorFactor);
    // Alpha counts only in BLEND mode: an OPAQUE or MASK material with a factor of 0.3 still comes
    // out at 1.
    if (m.alphaMode != "BLEND") out->colour.a = 1;
    Color e = colourOf(m.emissiveFactor);
    out->emission = {e.r, e.g, e.b, 1};
    // Roughness 0.3 gives a shine of 0.7; the clamp covers files whose roughness lies outside 0 to
    // 1.
    out->shine = std::clamp(1.0f - float(pbr.roughnessFactor), 0.0f, 1.0f);
    // Extras of the wrong type are passed over and leave the defaults, unlike a node's standIns,
    // which are refused.
    if (m.extras.IsObject() && m.extras.Has("texture") && m.extras.Get("texture").IsString())
        out->mainTexture = m.extras.Get("texture").Get<std::string>();
    if (m.extras.IsObject() && m.extras.Has("uvScale") && m.extras.Get("uvScale").IsNumber()) {
        float k = float(m.extras.Get("uvScale").GetNumberAsDouble());
        out->mainTextureScale = {k, k};
    }
    return out;
}

// Gives the cached model or reads it now. The lock is held for the whole read, so a model asked
// for by two threads is read once, and requests for other models wait meanwhile. A failure throws
// before the model is stored, so the next request tries the file again.
std::shared_ptr<Loaded> load(const std::string& name) {
    Cache& c = cache();
    std::lock_guard lock(c.mutex);
    if (auto it = c.models.find(name); it != c.models.end()) return it->second;
    auto m = std::make_shared<Loaded>();
    m->file = "models/" + name + ".gltf";
    std::filesystem::path path = (c.folder.empty() ? contentFolder() / "models" : c.folder) / (name + ".gltf");
    std::string text, why;
    if (!fileSystem().readFile(path, text, why)) fail(m->file, "cannot be read (" + why + ")");
    tinygltf::TinyGLTF reader;
    // Must be set before the parse, which fetches external buffers through them, relative to the
    // folder passed with the text.
    reader.SetFsCallbacks({exists, expand, readWhole, writeNothing, nullptr});
    reader.SetImageLoader(skipImage, nullptr);
    std::string err, warn;
    if (!reader.LoadASCIIFromString(&m->gltf, &err, &warn, text.data(), unsigned(text.size()),
                                    path.parent_path().string()))
        fail(m->file, "is not a glTF 2.0 file the game can read: " + (err.empty() ? warn : err));
    // Kept in the file's order, so that a primitive's material index is also an index into this
    // list.
    for (const auto& mat : m->gltf.materials) m->materials.push_back(convert(mat));
    m->fallback = std::make_shared<Material>();
    m->fallback->name = name;
    m->parent.assign(m->gltf.nodes.size(), -1);
    for (size_t i = 0; i < m->gltf.nodes.size(); ++i)
        for (int ch : m->gltf.nodes[i].children) {
            // A child already claimed has a second parent and is refused, so parent[] can name the
            // one way up from each node. The range check also lets gather() follow children
            // without testing them again.
            if (ch < 0 || size_t(ch) >= m->parent.size() || m->parent[size_t(ch)] >= 0)
                fail(m->file, "node " + std::to_string(i) + " has a child that is not a node of its own");
            m->parent[size_t(ch)] = int(i);
        }
    m->standIns.resize(m->gltf.nodes.size());
    m->standsIn.assign(m->gltf.nodes.size(), false);
    for (size_t i = 0; i < m->gltf.nodes.size(); ++i) {
        const auto& extras = m->gltf.nodes[i].extras;
        if (!extras.IsObject() || !extras.Has("standIns")) continue;
        const std::string at = "node \"" + m->gltf.nodes[i].name + "\": ";
        const auto& list = extras.Get("standIns");
        if (!list.IsArray()) fail(m->file, at + "standIns must be a list");
        // Infinity lets the first entry have any finite size. After that sizes must fall: 200, 80,
        // 30 passes, while 80, 80 is refused.
        float larger = std::numeric_limits<float>::infinity();
        for (size_t k = 0; k < list.ArrayLen(); ++k) {
            const auto& e = list.Get(int(k));
            if (!e.IsObject() || !e.Has("node") || !e.Get("node").IsInt() || !e.Has("below") || !e.Get("below").IsNumber())
                fail(m->file, at + "a stand-in needs a node (a number) and the size below which it is drawn");
            const int n = e.Get("node").Get<int>();
            const float below = float(e.Get("below").GetNumberAsDouble());
            if (n < 0 || size_t(n) >= m->gltf.nodes.size() || size_t(n) == i)
                fail(m->file, at + "stand-in " + std::to_string(k) + " names no other node");
            // Written as negated comparisons so that a NaN is refused too.
            if (!(below > 0) || !(below < larger))
                fail(m->file, at + "stand-ins must come largest first, each below a size over 0 pixels");
            m->standIns[i].push_back({n, below});
            m->standsIn[size_t(n)] = true;
            larger = below;
        }
    }
    ++c.read;
    c.models.emplace(name, m);
    return m;
}

// The transform from the node's frame to its parent's. A full matrix wins; otherwise it is
// translation * rotation * scale, so a point is scaled first and moved last, and whatever the file
// leaves out changes nothing.
Mat4 localOf(const tinygltf::Node& n) {
    if (n.matrix.size() == 16) {
        Mat4 m;
        // glTF lists a matrix column by column, which is also how GLM indexes it: number 13 lands
        // in m[3][1], the y of the translation.
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = float(n.matrix[size_t(i)]);
        return m;
    }
    Mat4 m(1.0f);
    if (n.translation.size() == 3)
        m = glm::translate(m, Vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
    // glTF writes a quaternion as x, y, z, w, while this constructor takes w first.
    if (n.rotation.size() == 4)
        m *= glm::mat4_cast(Quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2])));
    if (n.scale.size() == 3) m = glm::scale(m, Vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2])));
    return m;
}

// The first node wins when several share a name; -1 when none has it.
int findNode(const Loaded& m, const std::string& node) {
    for (size_t i = 0; i < m.gltf.nodes.size(); ++i)
        if (m.gltf.nodes[i].name == node) return int(i);
    return -1;
}

// Reads `count` elements of `comps` floats from a float accessor.
std::vector<float> floats(const Loaded& m, int index, int comps, const char* what) {
    // The chain from accessor to view to buffer comes from the file, so each index is checked
    // before it is followed.
    const auto& g = m.gltf;
    if (index < 0 || size_t(index) >= g.accessors.size()) fail(m.file, std::string(what) + " has no accessor");
    const auto& a = g.accessors[size_t(index)];
    // Other types count as 1, which never matches the 2 or 3 that gather() asks for.
    int n = a.type == TINYGLTF_TYPE_VEC2 ? 2 : a.type == TINYGLTF_TYPE_VEC3 ? 3 : a.type == TINYGLTF_TYPE_VEC4 ? 4 : 1;
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || n != comps)
        fail(m.file, std::string(what) + " must be " + std::to_string(comps) + " floats an element");
    if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size())
        fail(m.file, std::string(what) + " has no buffer view");
    const auto& v = g.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) fail(m.file, std::string(what) + " has no buffer");
    const auto& b = g.buffers[size_t(v.buffer)].data;
    // A stride of 0 means packed elements, 12 bytes apart for three floats.
    size_t stride = v.byteStride ? v.byteStride : size_t(comps) * 4;
    size_t start = v.byteOffset + a.byteOffset;
    // Measured to the end of the last element, since interleaved data may stop short of a full
    // stride: 10 positions at a stride of 32 need 32 * 9 + 12 = 300 bytes. An empty accessor skips
    // the test, where count - 1 would wrap around.
    if (a.count > 0 && (start + stride * (a.count - 1) + size_t(comps) * 4 > b.size() ||
                        start + stride * (a.count - 1) + size_t(comps) * 4 > v.byteOffset + v.byteLength))
        fail(m.file, std::string(what) + " reaches past its buffer");
    std::vector<float> out(a.count * size_t(comps));
    // Copied as bytes because offsets from the file need not suit a float's alignment.
    for (size_t i = 0; i < a.count; ++i) std::memcpy(&out[i * size_t(comps)], &b[start + stride * i], size_t(comps) * 4);
    return out;
}

// Gives a primitive's triangle corners, each below `vertices`. gather() relies on that when it
// shifts them into a larger mesh.
std::vector<uint32_t> indices(const Loaded& m, int index, size_t vertices) {
    std::vector<uint32_t> out;
    if (index < 0) {  // not indexed: consecutive triangles
        for (size_t i = 0; i < vertices; ++i) out.push_back(uint32_t(i));
        return out;
    }
    const auto& g = m.gltf;
    if (size_t(index) >= g.accessors.size()) fail(m.file, "indices have no accessor");
    const auto& a = g.accessors[size_t(index)];
    if (a.bufferView < 0 || size_t(a.bufferView) >= g.bufferViews.size()) fail(m.file, "indices have no buffer view");
    const auto& v = g.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= g.buffers.size()) fail(m.file, "indices have no buffer");
    const auto& b = g.buffers[size_t(v.buffer)].data;
    size_t size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                  : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT   ? 4
                                                                              : 0;
    if (!size) fail(m.file, "indices must be unsigned bytes, shorts or ints");
    size_t stride = v.byteStride ? v.byteStride : size;
    size_t start = v.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size > std::min(b.size(), v.byteOffset + v.byteLength))
        fail(m.file, "indices reach past their buffer");
    for (size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = &b[start + stride * i];
        // Put together low byte first, as glTF stores them, so alignment and the machine's byte
        // order do not matter: bytes 44 and 1 give 44 + 256 = 300. The top byte is widened before
        // its shift because 200 << 24 does not fit an int.
        uint32_t k = size == 1 ? p[0] : size == 2 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        if (k >= vertices) fail(m.file, "an index points past the vertices");
        out.push_back(k);
    }
    return out;
}

// Appends node `n`'s meshes (at `to`, from the frame asked for) to the mesh of each material.
void gather(const Loaded& m, int n, const Mat4& to, std::map<int, Mesh>& byMaterial, int depth = 0) {
    // Ends the recursion should the nodes form a ring, which load()'s one-parent check does not
    // rule out. The starting node is depth 0, so 64 levels below it still pass.
    if (depth > 64) fail(m.file, "nodes nest deeper than 64");
    const auto& node = m.gltf.nodes[size_t(n)];
    if (node.mesh >= 0) {
        if (size_t(node.mesh) >= m.gltf.meshes.size()) fail(m.file, "node \"" + node.name + "\" names no mesh");
        // The inverse transpose keeps normals at right angles to their surface under uneven
        // scaling: with x scaled by 2, (1, 1, 0) turns to (0.5, 1, 0) before it is made unit
        // length.
        glm::mat3 normalTo = glm::transpose(glm::inverse(glm::mat3(to)));
        for (const auto& prim : m.gltf.meshes[size_t(node.mesh)].primitives) {
            // -1 is the reader's value for a mode not given, which glTF defines as triangles.
            if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES)
                fail(m.file, "node \"" + node.name + "\" has a primitive that is not triangles");
            auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) fail(m.file, "node \"" + node.name + "\" has a primitive without positions");
            std::vector<float> p = floats(m, pos->second, 3, "POSITION");
            size_t count = p.size() / 3;
            std::vector<float> nr, uv;
            if (auto it = prim.attributes.find("NORMAL"); it != prim.attributes.end()) nr = floats(m, it->second, 3, "NORMAL");
            if (auto it = prim.attributes.find("TEXCOORD_0"); it != prim.attributes.end())
                uv = floats(m, it->second, 2, "TEXCOORD_0");
            // Normals and texture coordinates may be absent, but if present they need one entry
            // per vertex, as the loop below reads them by vertex number.
            if ((!nr.empty() && nr.size() != p.size()) || (!uv.empty() && uv.size() / 2 != count))
                fail(m.file, "node \"" + node.name + "\" has attributes of different lengths");
            std::vector<uint32_t> idx = indices(m, prim.indices, count);
            if (idx.size() % 3) fail(m.file, "node \"" + node.name + "\" has a triangle list of " + std::to_string(idx.size()) + " indices");
            int mat = prim.material;
            // -1, no material, passes and becomes a key of its own, which parts() maps to the
            // fallback.
            if (mat >= int(m.materials.size())) fail(m.file, "node \"" + node.name + "\" names no material");
            Mesh& out = byMaterial[mat];
            // Taken before this primitive's vertices go in: with 24 already there, its index 2
            // becomes 26.
            uint32_t base = uint32_t(out.positions.size());
            for (size_t i = 0; i < count; ++i) {
                out.positions.push_back(Vec3(to * Vec4(p[i * 3], p[i * 3 + 1], p[i * 3 + 2], 1)));
                Vec3 normal = nr.empty() ? Vec3(0, 1, 0) : Vec3(nr[i * 3], nr[i * 3 + 1], nr[i * 3 + 2]);
                float len = glm::length(normalTo * normal);
                // A normal of length 0 or NaN becomes straight up instead of being divided by its
                // length.
                out.normals.push_back(len > 0 ? normalTo * normal / len : Vec3(0, 1, 0));
                out.uvs.push_back(uv.empty() ? Vec2(0.0f) : Vec2(uv[i * 2], uv[i * 2 + 1]));
            }
            for (uint32_t k : idx) out.indices.push_back(base + k);
        }
    }
    // The child's transform goes on the right, so it acts on the vertices before the parent's.
    for (int ch : node.children) gather(m, ch, to * localOf(m.gltf.nodes[size_t(ch)]), byMaterial, depth + 1);
}

}  // namespace

// Builds the meshes anew on each call; shared() then swaps them for equal ones still in use. The
// whole model comes out in the model's frame. A named node comes out in its own frame, without its
// own or its parents' transforms, which nodeTransform() supplies.
std::vector<Part> parts(const std::string& model, const std::string& node) {
    auto m = load(model);
    // Keyed by material index in rising order, so the fallback's part (-1) comes first and the
    // order of parts is the same on every call.
    std::map<int, Mesh> byMaterial;
    // The node drawn, for its stand-ins: the one asked for, or the whole model's only root.
    int top = -1;
    Mat4 topFrame(1.0f);
    if (node.empty()) {
        const auto& g = m->gltf;
        int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
        if (g.scenes.empty()) {
            for (size_t i = 0; i < g.nodes.size(); ++i)
                if (m->parent[i] < 0 && !m->standsIn[i]) gather(*m, int(i), localOf(g.nodes[i]), byMaterial);
        } else {
            if (size_t(scene) >= g.scenes.size()) fail(m->file, "its default scene does not exist");
            for (int r : g.scenes[size_t(scene)].nodes) {
                if (r < 0 || size_t(r) >= g.nodes.size()) fail(m->file, "its scene names a node that does not exist");
                gather(*m, r, localOf(g.nodes[size_t(r)]), byMaterial);
            }
            if (g.scenes[size_t(scene)].nodes.size() == 1) {
                top = g.scenes[size_t(scene)].nodes[0];
                topFrame = localOf(g.nodes[size_t(top)]);
            }
        }
    } else {
        int n = findNode(*m, node);
        if (n < 0) fail(m->file, "no node named \"" + node + "\"");
        gather(*m, n, Mat4(1.0f), byMaterial);
        top = n;
    }
    const std::string name = model + (node.empty() ? "" : "/" + node);
    // Each material's mesh stands in for the same material's one size up; a material a
    // stand-in leaves out keeps the larger mesh below that size.
    std::map<int, MeshRef> smaller;  // the next size down, by material
    float smallerBelow = 0;          // the size under which it is drawn instead
    // Completes a mesh and gives it to shared(), leaving `mesh` moved from. The link to the
    // smaller mesh has to be set before that, as the mesh is const afterwards and the link takes
    // part in the comparison.
    auto finish = [&](int mat, Mesh& mesh) {
        mesh.name = name;
        mesh.computeBounds();
        if (auto it = smaller.find(mat); it != smaller.end()) {
            mesh.simpler = it->second;
            mesh.simplerBelow = smallerBelow;
        }
        return shared(*m, std::move(mesh));
    };
    static const std::vector<Loaded::StandIn> none;
    const auto& standIns = top >= 0 ? m->standIns[size_t(top)] : none;
    for (size_t k = standIns.size(); k-- > 0;) {
        std::map<int, Mesh> level;
        gather(*m, standIns[k].node, topFrame * localOf(m->gltf.nodes[size_t(standIns[k].node)]), level);
        std::map<int, MeshRef> made;
        for (auto& [mat, mesh] : level)
            if (!mesh.indices.empty()) made[mat] = finish(mat, mesh);
        // Replaced only when the level is complete, since finish() still reads the old one. A
        // material missing at this level is not linked across the gap to a smaller level.
        smaller = std::move(made);
        smallerBelow = standIns[k].below;
    }
    std::vector<Part> out;
    for (auto& [mat, mesh] : byMaterial)
        if (!mesh.indices.empty())
            out.push_back({finish(mat, mesh), mat >= 0 ? m->materials[size_t(mat)] : m->fallback});
    return out;
}

// Climbs from the node to its root, putting each parent on the left: a door in a body in a car
// gives car * body * door. The depth limit ends the climb if the parents form a ring.
Mat4 nodeTransform(const std::string& model, const std::string& node) {
    auto m = load(model);
    int n = findNode(*m, node);
    if (n < 0) fail(m->file, "no node named \"" + node + "\"");
    Mat4 t(1.0f);
    for (int depth = 0; n >= 0 && depth <= 64; n = m->parent[size_t(n)], ++depth) t = localOf(m->gltf.nodes[size_t(n)]) * t;
    return t;
}

// May read the file. A model that cannot be loaded gives false and no log entry, so
// partsOrNothing() can still report it later.
bool hasNode(const std::string& model, const std::string& node) {
    try {
        return findNode(*load(model), node) >= 0;
    } catch (const ModelError&) {
        return false;
    }
}

std::vector<Part> partsOrNothing(const std::string& model, const std::string& node) {
    try {
        return parts(model, node);
    } catch (const ModelError& e) {
        // load()'s lock was released as the exception left it, so taking the same mutex here does
        // not deadlock.
        Cache& c = cache();
        std::lock_guard lock(c.mutex);
        // Remembered by model, not by fault: a second missing node of the same model is not
        // logged.
        if (c.told.insert(model).second) Log::error(std::string(e.what()) + "; drawing nothing in its place");
        return {};
    }
}

int modelsRead() {
    std::lock_guard lock(cache().mutex);
    return cache().read;
}

// Forgets what was loaded, so the next request reads from the new folder; an empty one means the
// data folder again. Meshes and materials already handed out live on through their own references.
// Clearing `told` lets faults be logged anew.
void setModelFolder(std::filesystem::path folder) {
    std::lock_guard lock(cache().mutex);
    cache().models.clear();
    cache().told.clear();
    cache().read = 0;
    cache().folder = std::move(folder);
}

}  // namespace ts::models
