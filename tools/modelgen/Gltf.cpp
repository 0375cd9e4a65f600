/*
 * Turns a GltfModel into the text of a self-contained glTF document. writeGltf first walks the
 * root nodes through a Writer, which appends geometry to one byte buffer and describes it in
 * views, accessors, meshes and nodes that refer to each other by array index. Materials follow in
 * the model's own order, so the indices held by primitives stay valid. The document is put
 * together last, since only then are the buffer's length and its base64 text final.
 */
#include "tools/modelgen/Gltf.h"

#include <cmath>
#include <cstring>
#include <map>

#include <nlohmann/json.hpp>

namespace ts::modelgen {

namespace {

using json = nlohmann::ordered_json;

// Packs three bytes into 24 bits and writes them as four letters of 6 bits. One or two bytes left
// at the end are filled up with zero bits and '='. A single byte 255 gives v = 0xFF0000, so
// letters 63 and 48, written "/w==".
std::string base64(const std::vector<unsigned char>& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    for (size_t i = 0; i < in.size(); i += 3) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
        if (i + 2 < in.size()) v |= in[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return out;
}

// Rounded to 1/10000: smaller files, the same bytes on every machine.
float tidy(float v) {
    float r = std::round(v * 10000.0f) / 10000.0f;
    // Negative zero also equals 0, so a value such as -0.00001 comes out as plain 0 and not as
    // "-0.0" in the text.
    return r == 0 ? 0.0f : r;
}

class Writer {
public:
    json accessors = json::array(), views = json::array(), meshes = json::array(), nodes = json::array();
    std::vector<unsigned char> bytes;
    // From the raw bytes of a node's primitives to the index of the mesh already written for them.
    std::map<std::string, int> shared;

    // Appends data to the buffer and returns the index of its view. The padding makes each view
    // start at a multiple of 4, the alignment float and 32-bit data need: after three 16-bit
    // indices (6 bytes) the next view starts at 8. Padding is not counted in byteLength.
    int view(const void* data, size_t size, int target) {
        while (bytes.size() % 4) bytes.push_back(0);
        size_t at = bytes.size();
        bytes.resize(at + size);
        std::memcpy(&bytes[at], data, size);
        views.push_back({{"buffer", 0}, {"byteOffset", at}, {"byteLength", size}, {"target", target}});
        return int(views.size() - 1);
    }

    int floats(const std::vector<float>& v, int comps, const char* type, bool bounds) {
        int bv = view(v.data(), v.size() * 4, 34962);
        // The count is in elements, not floats: 12 floats with 3 comps are 4 vertices.
        json a = {{"bufferView", bv}, {"componentType", 5126}, {"count", v.size() / size_t(comps)}, {"type", type}};
        // glTF demands min and max for positions. They are taken per component from the rounded
        // values, so they agree with the bytes in the buffer.
        if (bounds) {
            std::vector<float> lo(size_t(comps), 1e30f), hi(size_t(comps), -1e30f);
            for (size_t i = 0; i < v.size(); ++i) {
                lo[i % size_t(comps)] = std::min(lo[i % size_t(comps)], v[i]);
                hi[i % size_t(comps)] = std::max(hi[i % size_t(comps)], v[i]);
            }
            a["min"] = lo;
            a["max"] = hi;
        }
        accessors.push_back(a);
        return int(accessors.size() - 1);
    }

    int primitive(const Mesh& m, int material, json& prims) {
        std::vector<float> p, n, uv;
        for (size_t i = 0; i < m.positions.size(); ++i) {
            for (int k = 0; k < 3; ++k) p.push_back(tidy(m.positions[i][k]));
            // A mesh short of normals or uvs gets an upward normal and a zero uv, because all
            // attributes of a primitive must have the same count.
            Vec3 nr = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
            for (int k = 0; k < 3; ++k) n.push_back(tidy(nr[k]));
            Vec2 t = i < m.uvs.size() ? m.uvs[i] : Vec2(0.0f);
            uv.push_back(tidy(t.x));
            uv.push_back(tidy(t.y));
        }
        json attrs = {{"POSITION", floats(p, 3, "VEC3", true)},
                      {"NORMAL", floats(n, 3, "VEC3", false)},
                      {"TEXCOORD_0", floats(uv, 2, "VEC2", false)}};
        // With 65535 vertices the highest index is 65534. The value 65535 itself is not allowed as
        // a 16-bit index in glTF, so one vertex more switches to 32 bits.
        bool small = m.positions.size() <= 65535;
        int bv;
        if (small) {
            std::vector<uint16_t> idx(m.indices.begin(), m.indices.end());
            bv = view(idx.data(), idx.size() * 2, 34963);
        } else {
            bv = view(m.indices.data(), m.indices.size() * 4, 34963);
        }
        accessors.push_back({{"bufferView", bv}, {"componentType", small ? 5123 : 5125}, {"count", m.indices.size()},
                             {"type", "SCALAR"}});
        json prim = {{"attributes", attrs}, {"indices", int(accessors.size() - 1)}, {"mode", 4}};
        // A negative index, as material() returns for an unknown name, leaves the field out, and
        // glTF's default material applies.
        if (material >= 0) prim["material"] = material;
        prims.push_back(prim);
        return 0;
    }

    int node(const GltfNode& g) {
        json n = {{"name", g.name}};
        if (g.translation != Vec3(0.0f))
            n["translation"] = {tidy(g.translation.x), tidy(g.translation.y), tidy(g.translation.z)};
        nodes.push_back(n);
        int index = int(nodes.size() - 1);
        if (!g.primitives.empty()) {
            // Nodes with the same geometry (the wheels of one side) share one mesh.
            std::string key;
            for (const auto& [mesh, mat] : g.primitives) {
                // The material is part of the key because a mesh fixes it: equal shapes in
                // different materials need separate meshes.
                key.append(reinterpret_cast<const char*>(&mat), sizeof mat);
                key.append(reinterpret_cast<const char*>(mesh.positions.data()), mesh.positions.size() * sizeof(Vec3));
                key.append(reinterpret_cast<const char*>(mesh.normals.data()), mesh.normals.size() * sizeof(Vec3));
                key.append(reinterpret_cast<const char*>(mesh.uvs.data()), mesh.uvs.size() * sizeof(Vec2));
                key.append(reinterpret_cast<const char*>(mesh.indices.data()), mesh.indices.size() * sizeof(uint32_t));
            }
            if (auto seen = shared.find(key); seen != shared.end()) {
                nodes[size_t(index)]["mesh"] = seen->second;
            } else {
                json prims = json::array();
                for (const auto& [mesh, mat] : g.primitives)
                    if (!mesh.indices.empty()) primitive(mesh, mat, prims);
                // A glTF mesh needs at least one primitive, so a node whose meshes are all empty
                // is written without one.
                if (!prims.empty()) {
                    meshes.push_back({{"name", g.name}, {"primitives", prims}});
                    nodes[size_t(index)]["mesh"] = int(meshes.size() - 1);
                    shared.emplace(std::move(key), int(meshes.size() - 1));
                }
            }
        }
        json children = json::array();
        for (const auto& ch : g.children) children.push_back(node(ch));
        if (!children.empty()) nodes[size_t(index)]["children"] = children;
        json standIns = json::array();
        for (const auto& s : g.standIns) standIns.push_back({{"node", node(s.node)}, {"below", tidy(s.below)}});
        if (!standIns.empty()) nodes[size_t(index)]["extras"] = {{"standIns", standIns}};
        return index;
    }
};

json colour3(Color c) { return {tidy(c.r), tidy(c.g), tidy(c.b)}; }

}  // namespace

int GltfModel::material(const std::string& name) const {
    for (size_t i = 0; i < materials.size(); ++i)
        if (materials[i].name == name) return int(i);
    return -1;
}

std::string writeGltf(const GltfModel& model) {
    Writer w;
    json roots = json::array();
    for (const auto& n : model.nodes) roots.push_back(w.node(n));
    json mats = json::array();
    for (const auto& m : model.materials) {
        json pbr = {{"baseColorFactor", {tidy(m.colour.r), tidy(m.colour.g), tidy(m.colour.b), tidy(m.colour.a)}},
                    {"metallicFactor", 0.0},
                    {"roughnessFactor", tidy(m.roughness)}};
        json mat = {{"name", m.name}, {"pbrMetallicRoughness", pbr}};
        if (m.emission.r > 0 || m.emission.g > 0 || m.emission.b > 0) mat["emissiveFactor"] = colour3(m.emission);
        // Without this glTF treats the material as opaque and ignores its alpha.
        if (m.colour.a < 1) mat["alphaMode"] = "BLEND";
        json extras = json::object();
        if (!m.texture.empty()) extras["texture"] = m.texture;
        if (m.uvScale > 0) extras["uvScale"] = tidy(m.uvScale);
        if (!extras.empty()) mat["extras"] = extras;
        mats.push_back(mat);
    }
    // The ordered json type keeps the keys in the order given here. The extra braces round "nodes"
    // and "byteLength" make arrays holding one object.
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "Tight Spot modelgen"}}},
                {"scene", 0},
                {"scenes", {{{"nodes", roots}}}},
                {"nodes", w.nodes},
                {"meshes", w.meshes},
                {"materials", mats},
                {"accessors", w.accessors},
                {"bufferViews", w.views},
                {"buffers", {{{"byteLength", w.bytes.size()},
                              {"uri", "data:application/octet-stream;base64," + base64(w.bytes)}}}}};
    return doc.dump(1) + "\n";
}

}  // namespace ts::modelgen
