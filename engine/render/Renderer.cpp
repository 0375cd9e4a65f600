#include "engine/render/Renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "engine/render/Font.h"
#include "engine/render/Textures.h"
#include "platform/Log.h"
#include "platform/Widgets.h"

namespace ts::render {

namespace {

constexpr int kMaxLights = 8;
constexpr int kShadowSize = 512;
// Interface atlas: pictures in cells on top, the font's glyphs (white, alpha) below,
// so one texture sample draws any widget.
constexpr int kAtlasCell = 128, kAtlasSize = 1024, kFontRows = 512, kAtlasHeight = kAtlasSize + kFontRows;

thread_local Renderer* gActive = nullptr;

// Lit surfaces. Built in variants: LIGHTS point/spot lights per pixel (0..8), SHADOWS
// sun shadows on or off, TEXTURED a main texture (plain colours skip the sampling),
// REFLECTION a planar mirror (the render texture projected from
// the viewing camera, unlit). Constant loop counts and no uniform branches keep the
// software rasteriser fast.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvST;
out vec2 vUv;
#if REFLECTION
out vec4 vClip;
#else
out vec3 vNormal;
#if LIGHTS > 0
out vec3 vWorld;
#endif
#if SHADOWS
out vec3 vShadow;
#endif
#endif
void main() {
    mat4 model = mat4(aM0, aM1, aM2, aM3);
    vec4 w = model * vec4(aPos, 1.0);
    vUv = aUv * uUvST.xy + uUvST.zw;
    gl_Position = uViewProj * w;
#if REFLECTION
    vClip = gl_Position;
#else
    vNormal = mat3(model) * aNormal;
#if LIGHTS > 0
    vWorld = w.xyz;
#endif
#if SHADOWS
    // The sun's view is orthographic: no divide, straight to texture space.
    vShadow = (uLightViewProj * w).xyz * 0.5 + 0.5;
#endif
#endif
}
)";

const char* kLitFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColour;
out vec4 fragColour;
#if REFLECTION
in vec4 vClip;
uniform sampler2D uReflection;
void main() {
    vec2 s = vClip.xy / vClip.w * 0.5 + 0.5;
    fragColour = texture(uReflection, s) * uColour;
}
#else
in vec3 vNormal;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
#if LIGHTS > 0
in vec3 vWorld;
uniform vec4 uLightPos[LIGHTS];     // xyz, range
uniform vec4 uLightColour[LIGHTS];
uniform vec4 uLightDir[LIGHTS];     // xyz, cosine of the half angle (-2: all round)
#endif
#if SHADOWS
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
float shadowAt(float ndl) {
    // Outside the map is lit; one filtered compare gives 2x2 soft edges.
    vec3 p = vShadow;
    float bias = 0.0015 + 0.003 * (1.0 - ndl);
    float s = texture(uShadowMap, vec3(p.xy, p.z - bias));
    bool outside = p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0;
    return outside ? 1.0 : s;
}
#endif
void main() {
#if TEXTURED
    vec4 albedo = texture(uTex, vUv) * uColour;
#else
    vec4 albedo = uColour;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0);
#if SHADOWS
    ndl *= shadowAt(ndl);
#endif
    vec3 light = uAmbient + uSunColour * ndl;
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 d = uLightPos[i].xyz - vWorld;
        float dist = length(d);
        vec3 l = d / max(dist, 1e-4);
        float fall = clamp(1.0 - dist / uLightPos[i].w, 0.0, 1.0);
        // Point lights have a cone edge below -1: always inside.
        fall *= fall * smoothstep(uLightDir[i].w, uLightDir[i].w + 0.05, dot(-l, uLightDir[i].xyz));
        light += uLightColour[i].rgb * max(dot(n, l), 0.0) * fall;
    }
#endif
    fragColour = vec4(albedo.rgb * light, albedo.a);
}
#endif
)";

const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 aM0;
layout(location = 4) in vec4 aM1;
layout(location = 5) in vec4 aM2;
layout(location = 6) in vec4 aM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0); }
)";

const char* kShadowFs = R"(
out vec4 fragColour;
void main() { fragColour = vec4(1.0); }
)";

const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);  // depth 1: the far plane
}
)";

const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColour;
void main() {
    float y = normalize(vDir).y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, pow(y, 0.6)) : mix(uHorizon, uGround, min(-y * 4.0, 1.0));
    fragColour = vec4(c, 1.0);
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// EXTERNAL: a render texture, drawn opaque; otherwise the atlas. No branches: the
// software rasteriser would run every side for every pixel.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTex;
out vec4 fragColour;
void main() {
#if EXTERNAL
    fragColour = vec4(texture(uTex, vUv).rgb, 1.0) * vColour;
#else
    fragColour = texture(uTex, vUv) * vColour;
#endif
}
)";

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locs;
    GLint loc(const char* name) {
        auto it = locs.find(name);
        if (it != locs.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        locs.emplace(name, l);
        return l;
    }
};

// The lit program's uniform locations, looked up once after linking.
struct LitProgram {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, uvST = -1, colour = -1, tex = -1, shadowMap = -1, reflection = -1,
          ambient = -1, sunDir = -1, sunColour = -1, lightPos = -1, lightColour = -1, lightDir = -1;
};

struct GpuMesh {
    std::weak_ptr<const Mesh> source;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Vec3 centre{0.0f};
    float radius = 0;
};

struct Target {
    std::weak_ptr<RenderTexture> source;
    std::string name;
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
};

struct Texture {
    GLuint id = 0;
    int limit = 0;
    int width = 0;
};

struct UiVertex {
    float x, y, u, v;
    uint8_t c[4];
    float mode;
};

struct DrawItem {
    GpuMesh* mesh;
    const Material* material;
    Mat4 model;
    bool shadows;
    float depth = 0;  // distance of the bounds' centre from the eye
    float size = 0;   // bounding radius in the world
};

enum class Order { Any, FrontToBack, BackToFront };

struct Light {
    Vec3 pos;
    float range;
    Vec3 colour;
    Vec3 dir;
    float cosHalf;  // -2 for point lights
    float distance;
};

Mat4 modelOf(const SceneObject& o) { return o.localToWorld(); }

}  // namespace

struct Renderer::Impl {
    bool gles = false;
    bool baseInstance = false;  // draws can start at an instance (GL 4.2, or the extension)
    bool ready = false;
    GLuint screenFbo = 0;
    int screenW = 1280, screenH = 720;
    const ui::Interaction* interaction = nullptr;
    FrameStats stats, last;

    // Lit variants: [(lights * 2 + shadows) * 2 + textured], the last one for planar mirrors.
    LitProgram litVariants[4 * (kMaxLights + 1) + 1];
    Program shadow, sky, uiProg, uiExternalProg;
    GLuint skyVao = 0;
    GLuint instanceVbo = 0;
    size_t instanceCapacity = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<std::string, Texture> textures;
    std::map<const RenderTexture*, Target> targets;
    GLuint shadowFbo = 0, shadowTex = 0;
    Mat4 lightViewProj{1.0f};
    bool shadowValid = false;

    // Interface.
    GLuint atlasTex = 0, uiVao = 0, uiVbo = 0;
    std::map<std::string, Vec4> atlasRects;  // uv0.xy, uv1.xy
    static constexpr int kAtlasCells = (kAtlasSize / kAtlasCell) * (kAtlasSize / kAtlasCell);
    int atlasCells = 0;
    std::set<std::string> notPictures;
    // The next free cell for a picture: its top-left pixel and its rect.
    void takeCell(const std::string& name, const Pixels& p, int& cx, int& cy) {
        int perRow = kAtlasSize / kAtlasCell;
        cx = (atlasCells % perRow) * kAtlasCell + 2;
        cy = (atlasCells / perRow) * kAtlasCell + 2;
        ++atlasCells;
        // Half a texel inside, so filtering never reaches the neighbour.
        float inset = 0.5f;
        atlasRects[name] = Vec4((float(cx) + inset) / kAtlasSize, (float(cy) + inset) / kAtlasHeight,
                                (float(cx + p.width) - inset) / kAtlasSize, (float(cy + p.height) - inset) / kAtlasHeight);
    }
    // A picture whose name became known after the atlas was made (registered later).
    bool addPicture(const std::string& name) {
        if (atlasCells >= kAtlasCells || notPictures.count(name)) return false;
        Pixels p;
        if (!picture(name, p, kAtlasCell - 4)) {
            notPictures.insert(name);
            return false;
        }
        int cx = 0, cy = 0;
        takeCell(name, p, cx, cy);
        glBindTexture(GL_TEXTURE_2D, atlasTex);
        glTexSubImage2D(GL_TEXTURE_2D, 0, cx, cy, p.width, p.height, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
        return true;
    }
    FontAtlas font;
    bool fontTried = false;
    std::vector<UiVertex> uiVerts;
    std::vector<std::string_view> textLines;
    std::vector<GlyphQuad> textQuads;
    struct UiBatch { size_t first, count; GLuint external; ui::Rect clip; bool clipped; };
    std::vector<UiBatch> uiBatches;

    // Per frame.
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<const ts::Light*> lights;
    std::vector<float> instanceData;
    int depthOfNesting = 0;
    struct Scratch {
        std::vector<MeshRenderer*> visible;
        std::vector<DrawItem> items, plainItems, mirrorItems, blendItems;
        std::vector<Light> lights;
    };
    std::deque<Scratch> scratch;  // per camera nesting level; a deque keeps references valid
    // Cameras that draw every few frames: the frame each was last enabled in.
    long frameNo = 0;
    std::unordered_map<const Camera*, long> refresh;
    // Frees the buffers of meshes and render textures that are gone.
    void sweep() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (!it->second.source.expired()) {
                ++it;
                continue;
            }
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes.erase(it);
        }
        for (auto it = targets.begin(); it != targets.end();) {
            if (!it->second.source.expired()) {
                ++it;
                continue;
            }
            glDeleteFramebuffers(1, &it->second.fbo);
            glDeleteTextures(1, &it->second.colour);
            glDeleteRenderbuffers(1, &it->second.depth);
            it = targets.erase(it);
        }
    }
    bool dueNow(const Camera& cam, int turn) {
        long& seen = refresh[&cam];
        bool appeared = seen != frameNo - 1;
        seen = frameNo;
        auto t = targets.find(cam.target.get());
        bool fresh = t == targets.end() || t->second.source.expired() || t->second.width != cam.target->width ||
                     t->second.height != cam.target->height;
        return appeared || fresh || (frameNo + turn) % cam.refreshEvery == 0;
    }
    std::vector<DrawItem> shadowItems;
    std::set<std::string> warned;

    GLuint compile(const char* vs, const char* fs, const char* what, const std::string& defines = {});
    LitProgram& litProgram(int lights, bool shadows, bool textured, bool reflection);
    void init();
    void collect();
    GpuMesh* gpuMesh(const MeshRef& m);
    GLuint texture(const std::string& name);
    Target* target(const RenderTextureRef& rt);
    Target* targetByName(const std::string& name);
    // The render texture a planar-mirror material shows, or nullptr.
    Target* reflectionOf(const Material& m) {
        if (m.textures.empty()) return nullptr;
        auto it = m.textures.find("_ReflectionTex");
        return it != m.textures.end() ? targetByName(it->second) : nullptr;
    }
    void renderShadowMap(const Camera* main);
    void renderCamera(Camera& cam);
    // prog: the lit program whose material uniforms to set; nullptr for the shadow pass.
    void drawItems(std::vector<DrawItem>& items, const LitProgram* prog, Order order = Order::Any);
    struct Group {
        size_t first, count;
        float key;
    };
    std::vector<Group> groups;
    void drawSky(Camera& cam, const Mat4& viewProj);
    void drawUi();
    void uiObject(SceneObject& o, const ui::Rect& parent, const ui::Canvas& canvas, const ui::Rect* clip);
    void uiQuad(const ui::Rect& r, Vec4 uv, Color c, float mode, GLuint external, const ui::Canvas& canvas,
                const ui::Rect* clip);
    void uiPicture(const ui::Rect& r, const std::string& picture, Color c, const ui::Canvas& canvas,
                   const ui::Rect* clip);
    void uiText(const ui::Rect& r, const std::string& text, float size, Color c, const ui::Canvas& canvas,
                const ui::Rect* clip);
    void flushUi(const ui::Canvas& canvas);
    // Glyph texture coordinates (in the font's own atlas) to the interface atlas.
    Vec4 fontUv(Vec2 uv0, Vec2 uv1) const {
        float sx = float(font.width()) / kAtlasSize, sy = float(font.height()) / kAtlasHeight;
        float y0 = float(kAtlasSize) / kAtlasHeight;
        return {uv0.x * sx, y0 + uv0.y * sy, uv1.x * sx, y0 + uv1.y * sy};
    }
    void warnOnce(const std::string& msg) {
        if (warned.insert(msg).second) Log::warning(msg);
    }
    void draw(GLenum mode, GLsizei count, GLsizei instances) {
        glDrawElementsInstanced(mode, count, GL_UNSIGNED_INT, nullptr, instances);
        ++stats.drawCalls;
    }
};

GLuint Renderer::Impl::compile(const char* vs, const char* fs, const char* what, const std::string& defines) {
    std::string head = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    head += defines;
    auto stage = [&](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        std::string full = head + src;
        const char* p = full.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[2048];
            glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
            throw std::runtime_error(std::string("shader ") + what + ": " + buf);
        }
        return s;
    };
    GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        throw std::runtime_error(std::string("program ") + what + ": " + buf);
    }
    return p;
}

LitProgram& Renderer::Impl::litProgram(int lights, bool shadows, bool textured, bool reflection) {
    lights = std::clamp(lights, 0, kMaxLights);
    size_t index = reflection ? std::size(litVariants) - 1
                              : size_t((lights * 2 + (shadows ? 1 : 0)) * 2 + (textured ? 1 : 0));
    LitProgram& p = litVariants[index];
    if (p.id) return p;
    std::string defines = "#define LIGHTS " + std::to_string(reflection ? 0 : lights) + "\n#define SHADOWS " +
                          std::to_string(shadows && !reflection ? 1 : 0) + "\n#define TEXTURED " +
                          std::to_string(textured || reflection ? 1 : 0) + "\n#define REFLECTION " +
                          std::to_string(reflection ? 1 : 0) + "\n";
    p.id = compile(kLitVs, kLitFs, "lit", defines);
    auto at = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.viewProj = at("uViewProj");
    p.lightViewProj = at("uLightViewProj");
    p.uvST = at("uUvST");
    p.colour = at("uColour");
    p.tex = at("uTex");
    p.shadowMap = at("uShadowMap");
    p.reflection = at("uReflection");
    p.ambient = at("uAmbient");
    p.sunDir = at("uSunDir");
    p.sunColour = at("uSunColour");
    p.lightPos = at("uLightPos");
    p.lightColour = at("uLightColour");
    p.lightDir = at("uLightDir");
    glUseProgram(p.id);
    glUniform1i(p.tex, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.reflection, 2);
    return p;
}

void Renderer::Impl::init() {
    baseInstance = gles ? epoxy_has_gl_extension("GL_EXT_base_instance")
                        : (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance"));
    // The common cases, ready before the first frame.
    litProgram(0, true, true, false);
    litProgram(0, true, false, false);
    shadow.id = compile(kShadowVs, kShadowFs, "shadow");
    sky.id = compile(kSkyVs, kSkyFs, "sky");
    uiProg.id = compile(kUiVs, kUiFs, "ui", "#define EXTERNAL 0\n");
    uiExternalProg.id = compile(kUiVs, kUiFs, "ui", "#define EXTERNAL 1\n");
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &instanceVbo);

    // Shadow map.
    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler with linear filtering: one tap gives 2x2 soft edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);

    // Interface atlas: every picture in a cell.
    std::vector<uint8_t> atlas(size_t(kAtlasSize) * kAtlasHeight * 4, 0);
    for (auto& name : pictureNames()) {
        if (atlasCells >= kAtlasCells) break;
        Pixels p;
        picture(name, p, kAtlasCell - 4);
        int cx = 0, cy = 0;
        takeCell(name, p, cx, cy);
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.at(0, y), size_t(p.width) * 4, &atlas[(size_t(cy + y) * kAtlasSize + size_t(cx)) * 4]);
    }
    glGenTextures(1, &atlasTex);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, c));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, mode));
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    ready = true;
}

void Renderer::Impl::collect() {
    renderers.clear();
    cameras.clear();
    lights.clear();
    if (!Runtime::exists()) return;
    for (SceneObject* o : Runtime::current().objects()) {
        if (!o->activeInHierarchy() || o->destroyed()) continue;
        for (auto& c : o->components()) {
            Component* comp = c.get();
            if (!comp->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                if (mr->mesh) renderers.push_back(mr);
            } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
                cameras.push_back(cam);
            } else if (auto* l = dynamic_cast<const ts::Light*>(comp)) {
                lights.push_back(l);
            }
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

GpuMesh* Renderer::Impl::gpuMesh(const MeshRef& m) {
    auto it = meshes.find(m.get());
    if (it != meshes.end()) {
        if (!it->second.source.expired()) return &it->second;
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vbo);
        glDeleteBuffers(1, &it->second.ibo);
        meshes.erase(it);
    }
    if (m->positions.empty() || m->indices.empty()) return nullptr;
    GpuMesh g;
    g.source = m;
    size_t n = m->positions.size();
    std::vector<float> v(n * 8);
    for (size_t i = 0; i < n; ++i) {
        Vec3 p = m->positions[i];
        Vec3 nr = i < m->normals.size() ? m->normals[i] : Vec3(0, 1, 0);
        Vec2 uv = i < m->uvs.size() ? m->uvs[i] : Vec2(0.0f);
        float* d = &v[i * 8];
        d[0] = p.x, d[1] = p.y, d[2] = p.z, d[3] = nr.x, d[4] = nr.y, d[5] = nr.z, d[6] = uv.x, d[7] = uv.y;
    }
    Vec3 lo = m->positions[0], hi = lo;
    for (auto& p : m->positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    g.centre = (lo + hi) * 0.5f;
    g.radius = glm::length(hi - lo) * 0.5f;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, (void*)0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, (void*)12);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, (void*)24);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices.size() * 4), m->indices.data(), GL_STATIC_DRAW);
    // Per-instance model matrix, from the shared instance buffer (with base instances
    // the pointers stay put and each draw names its first instance).
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (int k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(GLuint(3 + k));
        glVertexAttribDivisor(GLuint(3 + k), 1);
        if (baseInstance)
            glVertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, 64, (void*)(size_t(k) * 16));
    }
    glBindVertexArray(0);
    g.count = GLsizei(m->indices.size());
    return &(meshes[m.get()] = g);
}

GLuint Renderer::Impl::texture(const std::string& name) {
    if (name.empty()) return texture("white");
    if (Target* t = targetByName(name)) return t->colour;
    int limit = std::clamp(RenderSettings::textureLimit, 0, 4);
    auto it = textures.find(name);
    if (it != textures.end() && it->second.limit == limit) return it->second.id;
    Pixels p;
    if (!surfaceTexture(name, p)) {
        warnOnce("no texture named \"" + name + "\"; drawing it white");
        return name == "white" ? 0 : texture("white");
    }
    for (int i = 0; i < limit; ++i) p = halve(p);
    Texture& t = textures[name];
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

Target* Renderer::Impl::target(const RenderTextureRef& rt) {
    auto it = targets.find(rt.get());
    if (it != targets.end() && (it->second.source.expired() || it->second.width != rt->width ||
                                it->second.height != rt->height)) {
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteTextures(1, &it->second.colour);
        glDeleteRenderbuffers(1, &it->second.depth);
        targets.erase(it);
        it = targets.end();
    }
    if (it != targets.end()) {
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
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        warnOnce("render texture \"" + rt->name + "\" is incomplete");
    return &(targets[rt.get()] = t);
}

Target* Renderer::Impl::targetByName(const std::string& name) {
    for (auto it = targets.begin(); it != targets.end(); ++it)
        if (!it->second.source.expired() && it->second.name == name) return &it->second;
    return nullptr;
}

namespace {
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        Mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes) p /= glm::length(Vec3(p));
    }
    bool sees(Vec3 c, float r) const {
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

float maxScale(const Mat4& m) {
    return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}
}  // namespace

void Renderer::Impl::drawItems(std::vector<DrawItem>& items, const LitProgram* prog, Order order) {
    bool shadowPass = prog == nullptr;
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.material != b.material ? a.material < b.material : a.mesh < b.mesh;
    });
    // One instanced draw per mesh and material. Front to back lets the depth test skip
    // shading what is hidden; very large things (grounds) go last, smallest first.
    groups.clear();
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        float nearest = items[i].depth, largest = items[i].size;
        while (j < items.size() && items[j].mesh == items[i].mesh && items[j].material == items[i].material) {
            nearest = std::min(nearest, items[j].depth);
            largest = std::max(largest, items[j].size);
            ++j;
        }
        float key = 0;
        if (order == Order::FrontToBack) key = largest > 25 ? 1e6f + largest : nearest;
        else if (order == Order::BackToFront) key = -nearest;
        groups.push_back({i, j - i, key});
        i = j;
    }
    if (order != Order::Any)
        std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.key < b.key; });
    instanceData.resize(items.size() * 16);
    size_t at = 0;
    for (auto& g : groups)
        for (size_t k = 0; k < g.count; ++k, ++at) std::memcpy(&instanceData[at * 16], &items[g.first + k].model[0][0], 64);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instanceData.size() * sizeof(float);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instanceData.data());
    const Material* boundMat = reinterpret_cast<const Material*>(1);
    at = 0;
    for (auto& g : groups) {
        const DrawItem& it = items[g.first];
        if (!shadowPass && it.material != boundMat) {
            boundMat = it.material;
            static const Material kDefault{};
            const Material& m = it.material ? *it.material : kDefault;
            glUniform4f(prog->colour, m.colour.r, m.colour.g, m.colour.b, m.colour.a);
            glUniform4f(prog->uvST, m.mainTextureScale.x, m.mainTextureScale.y, m.mainTextureOffset.x,
                        m.mainTextureOffset.y);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture(m.mainTexture));
            if (prog->reflection >= 0) {
                Target* rt = reflectionOf(m);
                glActiveTexture(GL_TEXTURE2);
                glBindTexture(GL_TEXTURE_2D, rt ? rt->colour : 0);
            }
            bool blend = m.colour.a < 0.999f;
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
        }
        glBindVertexArray(it.mesh->vao);
        if (baseInstance) {
            if (gles)
                glDrawElementsInstancedBaseInstanceEXT(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr,
                                                       GLsizei(g.count), GLuint(at));
            else
                glDrawElementsInstancedBaseInstance(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr,
                                                    GLsizei(g.count), GLuint(at));
            ++stats.drawCalls;
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            for (int k = 0; k < 4; ++k)
                glVertexAttribPointer(GLuint(3 + k), 4, GL_FLOAT, GL_FALSE, 64, (void*)(at * 64 + size_t(k) * 16));
            draw(GL_TRIANGLES, it.mesh->count, GLsizei(g.count));
        }
        at += g.count;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

void Renderer::Impl::renderShadowMap(const Camera* main) {
    shadowValid = false;
    if (!RenderSettings::shadows || !main) return;
    const ts::Light* sun = nullptr;
    for (auto* l : lights)
        if (l->kind == ts::Light::Kind::Directional && l->shadows) {
            sun = l;
            break;
        }
    if (!sun) return;
    Vec3 dir = glm::normalize(sun->object().forward());
    // A box of the scene around the point 14 m ahead of the main camera: from behind
    // the car to 40 m ahead, 11 cm a texel.
    Vec3 focus = main->object().position() + main->object().forward() * 14.0f;
    float half = 28;
    Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    Mat4 view = glm::lookAt(focus - dir * 100.0f, focus, up);
    Mat4 proj = glm::ortho(-half, half, -half, half, 1.0f, 250.0f);
    lightViewProj = proj * view;
    Frustum fr(lightViewProj);
    std::vector<DrawItem>& items = shadowItems;
    items.clear();
    for (auto* mr : renderers) {
        if (!mr->castShadows) continue;
        GpuMesh* g = gpuMesh(mr->mesh);
        if (!g) continue;
        Mat4 m = modelOf(mr->object());
        if (!fr.sees(Vec3(m * Vec4(g->centre, 1)), g->radius * maxScale(m))) continue;
        items.push_back({g, nullptr, m, true});
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glUseProgram(shadow.id);
    glUniformMatrix4fv(shadow.loc("uLightViewProj"), 1, GL_FALSE, &lightViewProj[0][0]);
    drawItems(items, nullptr);
    shadowValid = true;
}

void Renderer::Impl::drawSky(Camera& cam, const Mat4& viewProj) {
    Color zenith{0.32f, 0.55f, 0.85f, 1};
    const Skybox* box = cam.object().get<Skybox>();
    MaterialRef mat = box && box->enabled() && box->material ? box->material : RenderSettings::skybox;
    if (mat) zenith = mat->colour;
    Vec3 z(zenith.r, zenith.g, zenith.b);
    Vec3 horizon = glm::mix(z, Vec3(0.9f, 0.93f, 0.97f), 0.45f);
    Vec3 ground = horizon * 0.55f;
    Mat4 inv = glm::inverse(viewProj);
    glUseProgram(sky.id);
    glUniformMatrix4fv(sky.loc("uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
    glUniform3f(sky.loc("uZenith"), z.x, z.y, z.z);
    glUniform3f(sky.loc("uHorizon"), horizon.x, horizon.y, horizon.z);
    glUniform3f(sky.loc("uGround"), ground.x, ground.y, ground.z);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::renderCamera(Camera& cam) {
    ++stats.cameras;
    Target* tgt = cam.target ? target(cam.target) : nullptr;
    int w = tgt ? tgt->width : screenW, h = tgt ? tgt->height : screenH;
    float aspect = float(w) / float(std::max(h, 1));
    Mat4 view = cam.worldToCameraMatrix();
    Mat4 proj = cam.projectionMatrix(aspect);
    Mat4 viewProj = proj * view;
    Vec3 eye = Vec3(glm::inverse(view)[3]);

    // Visible renderers; their render hooks run before anything is bound, since a hook
    // may draw another camera (a mirror) first. Scratch lists per nesting level.
    size_t level = size_t(depthOfNesting);
    while (scratch.size() <= level) scratch.emplace_back();
    std::vector<MeshRenderer*>& visible = scratch[level].visible;
    std::vector<DrawItem>& items = scratch[level].items;
    std::vector<DrawItem>& mirrorItems = scratch[level].mirrorItems;
    std::vector<DrawItem>& plainItems = scratch[level].plainItems;
    std::vector<DrawItem>& blendItems = scratch[level].blendItems;
    plainItems.clear();
    blendItems.clear();
    visible.clear();
    items.clear();
    mirrorItems.clear();
    Frustum fr(viewProj);
    for (auto* mr : renderers) {
        SceneObject& o = mr->object();
        if (!(cam.cullingMask & (1u << (uint32_t(o.layer()) & 31u)))) continue;
        GpuMesh* g = gpuMesh(mr->mesh);
        if (!g) continue;
        Mat4 m = modelOf(o);
        if (!fr.sees(Vec3(m * Vec4(g->centre, 1)), g->radius * maxScale(m))) continue;
        visible.push_back(mr);
    }
    ++depthOfNesting;
    for (auto* mr : visible) {
        if (!mr->activeAndEnabled()) continue;
        for (auto& c : mr->object().components())
            if (c->enabled()) c->beforeRender(cam);
    }
    --depthOfNesting;

    for (auto* mr : visible) {
        if (!mr->activeAndEnabled() || !mr->mesh) continue;  // a hook may have switched it off
        GpuMesh* g = gpuMesh(mr->mesh);
        if (!g) continue;
        const Material* mat = mr->drawn().get();
        Mat4 m = modelOf(mr->object());
        DrawItem item{g, mat, m, mr->castShadows, glm::length(Vec3(m * Vec4(g->centre, 1)) - eye),
                      g->radius * maxScale(m)};
        // Plain colours, textured, planar mirrors and see-through ones each draw on their own.
        if (mat && reflectionOf(*mat)) mirrorItems.push_back(item);
        else if (mat && mat->colour.a < 0.999f) blendItems.push_back(item);
        else if (!mat || mat->mainTexture.empty() || mat->mainTexture == "white") plainItems.push_back(item);
        else items.push_back(item);
    }
    size_t drawn = items.size() + plainItems.size() + mirrorItems.size() + blendItems.size();
    stats.objectsDrawn += int(drawn);
    // A depth-only camera with nothing to draw leaves the picture as it is.
    if (drawn == 0 && cam.clear == Camera::Clear::DepthOnly) return;

    glBindFramebuffer(GL_FRAMEBUFFER, tgt ? tgt->fbo : screenFbo);
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    if (cam.clear == Camera::Clear::DepthOnly) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else {
        Color c = cam.clearColour;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise around their outward normals; the view flips z
    // (+Z forward on screen), so front faces reach the screen clockwise.
    bool invert = cam.invertCulling != RenderSettings::invertCulling;
    glFrontFace(invert ? GL_CCW : GL_CW);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Sun: the first directional light, or a default one for scenes without.
    Vec3 sunDir = glm::normalize(Vec3(-0.4f, -1.0f, -0.3f));
    Vec3 sunColour(0.8f);
    bool sunShadows = false;
    std::vector<Light>& local = scratch[level].lights;
    local.clear();
    for (auto* l : lights) {
        if (l->kind == ts::Light::Kind::Directional) {
            sunDir = glm::normalize(l->object().forward());
            sunColour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
            sunShadows = l->shadows && shadowValid;
            break;
        }
    }
    // Point and spot lights whose reach is in view, nearest first.
    for (auto* l : lights) {
        if (l->kind == ts::Light::Kind::Directional || l->intensity <= 0) continue;
        Light L;
        L.pos = l->object().position();
        L.range = std::max(l->range, 1e-3f);
        if (!fr.sees(L.pos, L.range)) continue;
        L.colour = Vec3(l->colour.r, l->colour.g, l->colour.b) * l->intensity;
        L.dir = glm::normalize(l->object().forward());
        L.cosHalf = l->kind == ts::Light::Kind::Spot ? std::cos(glm::radians(l->spotAngle * 0.5f)) : -2.0f;
        L.distance = glm::length(L.pos - eye);
        local.push_back(L);
    }
    std::sort(local.begin(), local.end(), [](const Light& a, const Light& b) { return a.distance < b.distance; });
    int n = std::clamp(RenderSettings::pixelLightCount, 0, kMaxLights);
    n = std::min(n, int(local.size()));
    Vec4 pos[kMaxLights], col[kMaxLights], dir[kMaxLights];
    for (int i = 0; i < n; ++i) {
        pos[i] = Vec4(local[size_t(i)].pos, local[size_t(i)].range);
        col[i] = Vec4(local[size_t(i)].colour, 1);
        dir[i] = Vec4(local[size_t(i)].dir, local[size_t(i)].cosHalf);
    }
    auto useLit = [&](bool textured) -> const LitProgram& {
        const LitProgram& lit = litProgram(n, sunShadows, textured, false);
        glUseProgram(lit.id);
        glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, &lightViewProj[0][0]);
        Color amb = RenderSettings::ambient;
        glUniform3f(lit.ambient, amb.r, amb.g, amb.b);
        glUniform3f(lit.sunDir, sunDir.x, sunDir.y, sunDir.z);
        glUniform3f(lit.sunColour, sunColour.x, sunColour.y, sunColour.z);
        if (n > 0) {
            glUniform4fv(lit.lightPos, n, &pos[0][0]);
            glUniform4fv(lit.lightColour, n, &col[0][0]);
            glUniform4fv(lit.lightDir, n, &dir[0][0]);
        }
        return lit;
    };
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    // Near plain things first (the car, cones), then textured ones, grounds last.
    if (!plainItems.empty()) drawItems(plainItems, &useLit(false), Order::FrontToBack);
    if (!items.empty()) drawItems(items, &useLit(true), Order::FrontToBack);
    if (!mirrorItems.empty()) {
        const LitProgram& mirror = litProgram(0, false, true, true);
        glUseProgram(mirror.id);
        glUniformMatrix4fv(mirror.viewProj, 1, GL_FALSE, &viewProj[0][0]);
        drawItems(mirrorItems, &mirror, Order::FrontToBack);
    }
    // The sky on the far plane, only where nothing was drawn: no shading of hidden sky.
    if (cam.clear == Camera::Clear::Sky) drawSky(cam, viewProj);
    // See-through things over everything, far to near, without writing depth.
    if (!blendItems.empty()) {
        glEnable(GL_CULL_FACE);
        glFrontFace(invert ? GL_CCW : GL_CW);
        glDepthMask(GL_FALSE);
        drawItems(blendItems, &useLit(true), Order::BackToFront);
        glDepthMask(GL_TRUE);
    }
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
}

// ---- Interface ----

void Renderer::Impl::uiQuad(const ui::Rect& r, Vec4 uv, Color c, float mode, GLuint external,
                            const ui::Canvas& cv, const ui::Rect* clip) {
    if (c.a <= 0 || r.w <= 0 || r.h <= 0) return;
    bool clipped = clip != nullptr;
    ui::Rect cr = clip ? *clip : ui::Rect{};
    if (uiBatches.empty() || uiBatches.back().external != external || uiBatches.back().clipped != clipped ||
        (clipped && !(uiBatches.back().clip == cr)))
        uiBatches.push_back({uiVerts.size(), 0, external, cr, clipped});
    // Canvas (y up) to pixels (y down).
    float x0 = r.x * cv.scale, x1 = (r.x + r.w) * cv.scale;
    float y0 = (cv.height - r.y - r.h) * cv.scale, y1 = (cv.height - r.y) * cv.scale;
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    uint8_t col[4] = {b(c.r), b(c.g), b(c.b), b(c.a)};
    auto vtx = [&](float x, float y, float u, float v) {
        UiVertex q{x, y, u, v, {col[0], col[1], col[2], col[3]}, mode};
        uiVerts.push_back(q);
    };
    // uv: (u0, v0) at the top left, (u1, v1) at the bottom right.
    vtx(x0, y0, uv.x, uv.y);
    vtx(x1, y0, uv.z, uv.y);
    vtx(x1, y1, uv.z, uv.w);
    vtx(x0, y0, uv.x, uv.y);
    vtx(x1, y1, uv.z, uv.w);
    vtx(x0, y1, uv.x, uv.w);
    uiBatches.back().count += 6;
}

void Renderer::Impl::uiPicture(const ui::Rect& r, const std::string& pic, Color c, const ui::Canvas& cv,
                               const ui::Rect* clip) {
    if (!pic.empty()) {
        if (Target* t = targetByName(pic)) {
            // Render textures are stored bottom row first.
            uiQuad(r, Vec4(0, 1, 1, 0), c, 2, t->colour, cv, clip);
            return;
        }
    }
    auto it = atlasRects.find(pic.empty() ? "white" : pic);
    if (it == atlasRects.end() && addPicture(pic)) it = atlasRects.find(pic);
    if (it == atlasRects.end()) {
        warnOnce("no picture named \"" + pic + "\"; drawing a plain rectangle");
        it = atlasRects.find("white");
    }
    uiQuad(r, it->second, c, 0, 0, cv, clip);
}

void Renderer::Impl::uiText(const ui::Rect& r, const std::string& text, float size, Color c, const ui::Canvas& cv,
                            const ui::Rect* clip) {
    if (text.empty()) return;
    if (!fontTried) {
        fontTried = true;
        if (font.load(findFontFile()) && font.width() <= kAtlasSize && font.height() <= kFontRows) {
            // Glyphs into the atlas's lower part, white with the font's coverage as alpha.
            std::vector<uint8_t> rgba(size_t(font.width()) * size_t(font.height()) * 4, 255);
            for (size_t i = 0; i < font.alpha().size(); ++i) rgba[i * 4 + 3] = font.alpha()[i];
            glBindTexture(GL_TEXTURE_2D, atlasTex);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kAtlasSize, font.width(), font.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                            rgba.data());
        } else if (font.ok()) {
            Log::error("interface text is not drawn: the font atlas does not fit");
            font = FontAtlas{};
        } else {
            Log::error("interface text is not drawn: " + font.error());
        }
    }
    if (!font.ok()) return;
    // Lines centred in the rect; the font size is in canvas units.
    std::vector<std::string_view>& lines = textLines;
    lines.clear();
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(std::string_view(text).substr(start, i - start));
            start = i + 1;
        }
    float k = size / font.pixelHeight();
    float lineH = size * 1.15f;
    float top = r.y + r.h * 0.5f + lineH * float(lines.size()) * 0.5f;
    std::vector<GlyphQuad>& quads = textQuads;
    for (size_t li = 0; li < lines.size(); ++li) {
        quads.clear();
        float width = font.shape(lines[li], quads) * k;
        float x = r.x + (r.w - width) * 0.5f;
        float baseline = top - float(li) * lineH - (lineH - size) * 0.5f - font.ascent() * k;
        for (auto& q : quads) {
            // Glyph offsets are y down from the baseline; the canvas is y up.
            ui::Rect g{x + q.p0.x * k, baseline - q.p1.y * k, (q.p1.x - q.p0.x) * k, (q.p1.y - q.p0.y) * k};
            uiQuad(g, fontUv(q.uv0, q.uv1), c, 1, 0, cv, clip);
        }
    }
}

void Renderer::Impl::uiObject(SceneObject& o, const ui::Rect& parent, const ui::Canvas& cv, const ui::Rect* clip) {
    // Called for roots, then for the children of drawn objects: the object's own flag is enough.
    if (!o.activeSelf() || o.destroyed()) return;
    auto* rect = o.get<UiRect>();
    ui::Rect r = parent;
    if (rect) {
        r = ui::layout(*rect, parent);
        if (SceneObject* p = o.parent())
            if (auto* view = p->get<ScrollView>(); view && view->content == &o) r = ui::scrolledContent(*view, parent, r);
        Button* button = o.get<Button>();
        auto* dropdown = o.get<Dropdown>();
        auto* bar = o.get<ScrollBar>();
        if (auto* img = o.get<Image>(); img && img->enabled()) {
            Color c = img->colour;
            if (button && button->enabled()) {
                if (!button->interactable) {
                    c = {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a * 0.6f};
                } else if (interaction && interaction->heldButton() == button && interaction->heldInside()) {
                    c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a};
                }
            }
            uiPicture(r, img->picture, c, cv, clip);
        } else if (dropdown && dropdown->enabled()) {
            uiPicture(r, "button", Color{0.95f, 0.95f, 0.95f, 1}, cv, clip);
        }
        if (bar && bar->enabled()) {
            if (!o.get<Image>()) uiPicture(r, "rounded", Color{0, 0, 0, 0.35f}, cv, clip);
            uiPicture(ui::scrollHandle(*bar, r), "rounded", Color{1, 1, 1, 0.9f}, cv, clip);
        }
        if (dropdown && dropdown->enabled()) {
            int v = dropdown->value();
            if (v >= 0 && v < int(dropdown->options.size()))
                uiText(r, dropdown->options[size_t(v)], std::min(36.0f, r.h * 0.6f), Color{0.1f, 0.1f, 0.1f, 1}, cv,
                       clip);
        }
        if (auto* label = o.get<TextLabel>(); label && label->enabled())
            uiText(r, label->text, label->fontSize, label->colour, cv, clip);
    }
    ui::Rect childClip;
    const ui::Rect* cclip = clip;
    if (rect && o.get<ScrollView>()) {
        childClip = r;
        if (clip) {
            float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
            float x1 = std::min(r.x + r.w, clip->x + clip->w), y1 = std::min(r.y + r.h, clip->y + clip->h);
            childClip = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        cclip = &childClip;
    }
    for (SceneObject* ch : o.children()) uiObject(*ch, r, cv, cclip);
}

void Renderer::Impl::flushUi(const ui::Canvas& cv) {
    if (uiVerts.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glViewport(0, 0, screenW, screenH);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (Program* p : {&uiExternalProg, &uiProg}) {
        glUseProgram(p->id);
        glUniform2f(p->loc("uScreen"), float(screenW), float(screenH));
        glUniform1i(p->loc("uTex"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex);
    GLuint bound = 0;
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(uiVerts.size() * sizeof(UiVertex)), uiVerts.data(), GL_STREAM_DRAW);
    for (auto& b : uiBatches) {
        if (!b.count) continue;
        if (b.external != bound) {
            glUseProgram(b.external ? uiExternalProg.id : uiProg.id);
            glBindTexture(GL_TEXTURE_2D, b.external ? b.external : atlasTex);
            bound = b.external;
        }
        if (b.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(GLint(b.clip.x * cv.scale), GLint(b.clip.y * cv.scale), GLsizei(b.clip.w * cv.scale + 0.5f),
                      GLsizei(b.clip.h * cv.scale + 0.5f));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::drawUi() {
    uiVerts.clear();
    uiBatches.clear();
    if (!Runtime::exists()) return;
    ui::Canvas cv = ui::Canvas::forScreen(screenW, screenH);
    ui::Rect whole{0, 0, cv.width, cv.height};
    for (SceneObject* o : Runtime::current().objects())
        if (!o->parent()) uiObject(*o, whole, cv, nullptr);
    // The open drop-down list goes over everything.
    if (interaction)
        if (Dropdown* d = interaction->openDropdown(); d && d->activeAndEnabled()) {
            for (int i = 0; i < int(d->options.size()); ++i) {
                ui::Rect r = interaction->optionRect(*d, i);
                bool current = i == d->value();
                uiPicture(r, "white", current ? Color{0.8f, 0.87f, 1, 1} : Color{1, 1, 1, 1}, cv, nullptr);
                uiText(r, d->options[size_t(i)], std::min(36.0f, r.h * 0.6f), Color{0.1f, 0.1f, 0.1f, 1}, cv, nullptr);
            }
        }
    flushUi(cv);
}

// ---- Renderer ----

Renderer::Renderer(bool gles) : impl_(std::make_unique<Impl>()) {
    impl_->gles = gles;
    impl_->init();
    gActive = this;
    Camera::renderHook = [this](Camera& c) {
        // A camera drawn on request (a mirror's reflection camera), inside or outside a frame.
        if (gActive != this) return;
        if (impl_->renderers.empty() && impl_->cameras.empty()) impl_->collect();
        impl_->renderCamera(c);
    };
}

Renderer::~Renderer() {
    if (gActive == this) {
        gActive = nullptr;
        Camera::renderHook = nullptr;
    }
}

void Renderer::setScreen(unsigned fbo, int w, int h) {
    impl_->screenFbo = fbo;
    impl_->screenW = std::max(1, w);
    impl_->screenH = std::max(1, h);
}
int Renderer::screenWidth() const { return impl_->screenW; }
int Renderer::screenHeight() const { return impl_->screenH; }
void Renderer::setInteraction(const ui::Interaction* i) { impl_->interaction = i; }
const FrameStats& Renderer::lastFrame() const { return impl_->last; }

int Renderer::textureWidth(const std::string& name) {
    if (!impl_->texture(name)) return 0;
    auto it = impl_->textures.find(name);
    return it != impl_->textures.end() ? it->second.width : 0;
}
Renderer* Renderer::active() { return gActive; }
size_t Renderer::meshesOnGpu() const { return impl_->meshes.size(); }

namespace {
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}
}  // namespace

void Renderer::render() {
    auto t0 = std::chrono::steady_clock::now();
    double cpu0 = threadCpuMs();
    Impl& d = *impl_;
    d.stats = {};
    d.collect();
    Camera* main = nullptr;
    for (auto* c : d.cameras)
        if (!c->target) main = c;  // the last screen camera is the one seen
    d.renderShadowMap(main);
    bool screenCleared = false;
    ++d.frameNo;
    int turn = 0;  // among cameras that draw every few frames
    for (auto* c : d.cameras) {
        if (!c->activeAndEnabled()) continue;
        if (c->target && c->refreshEvery > 1 && !d.dueNow(*c, turn++)) continue;
        d.renderCamera(*c);
        if (!c->target) screenCleared = true;
    }
    for (auto it = d.refresh.begin(); it != d.refresh.end();)
        it = it->second < d.frameNo ? d.refresh.erase(it) : std::next(it);
    if (d.frameNo % 120 == 0) d.sweep();
    if (!screenCleared) {
        glBindFramebuffer(GL_FRAMEBUFFER, d.screenFbo);
        glViewport(0, 0, d.screenW, d.screenH);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    d.drawUi();
    d.renderers.clear();
    d.cameras.clear();
    d.lights.clear();
    d.stats.submitMs = threadCpuMs() - cpu0;
    d.stats.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    d.last = d.stats;
}

void Renderer::objectDestroyed(SceneObject&) {}

bool Renderer::readScreen(int& w, int& h, std::vector<uint8_t>& rgba) {
    w = impl_->screenW;
    h = impl_->screenH;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->screenFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::copy_n(&raw[size_t(h - 1 - y) * row], row, &rgba[size_t(y) * row]);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool Renderer::saveScreenshot(const std::string& path) {
    render();
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    if (!readScreen(w, h, px)) {
        Log::error("screenshot " + path + ": could not read the screen back");
        return false;
    }
    return writePng(path, w, h, px);
}

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::error("screenshot " + path + ": could not write the file");
        return false;
    }
    return true;
}

}  // namespace ts::render
