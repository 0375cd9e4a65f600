#include "engine/render/Shaders.h"

#include <algorithm>
#include <stdexcept>

namespace ts::render {

namespace {

// Lit surfaces. Built in variants: VERTEX_LIGHTS point/spot lights per vertex (0, or the
// ones beyond the per-pixel count; unused slots have no colour),
// LIGHTS point/spot lights per pixel (0..8), SHADOWS sun shadows on or off, TEXTURED a
// main texture (plain colours skip the sampling), SHINY the sun's highlight (glossy
// materials only), REFLECTION the planar mirror's inputs (for its own fragment stage),
// ADDED added light's light and fog per vertex (for its own fragment stage).
// Every variant has sky light, a material's own light and fog. Constant loop counts (but
// the shadow's, see shadowAt) and no uniform branches keep the software rasteriser fast.
// A point or spot light's share at world point w with normal n, for both lit stages (the
// vertex stage's per-vertex lights and added light, the pixel stage's lights).
const char* kLightAt = R"(
#if VERTEX_LIGHTS > 0 || LIGHTS > 0
vec3 lightAt(vec4 pos, vec4 colour, vec4 dir, vec3 w, vec3 n) {
    vec3 d = pos.xyz - w;
    float dist = length(d);
    vec3 l = d / max(dist, 1e-4);
    float fall = clamp(1.0 - dist / pos.w, 0.0, 1.0);
    // Point lights have a cone edge below -1: always inside.
    fall *= fall * smoothstep(dir.w, dir.w + 0.05, dot(-l, dir.xyz));
    return colour.rgb * max(dot(n, l), 0.0) * fall;
}
#endif
)";

const std::string kLitVsSource = std::string(R"(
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
uniform float uShadowTexel;  // world size of a shadow map texel
out vec2 vUv;
#if VERTEX_LIGHTS > 0
uniform vec4 uVertexLightPos[VERTEX_LIGHTS];     // xyz, range
uniform vec4 uVertexLightColour[VERTEX_LIGHTS];  // black: an unused slot
uniform vec4 uVertexLightDir[VERTEX_LIGHTS];     // xyz, cosine of the half angle (-2: all round)
#endif
out vec3 vNormal;
#if VERTEX_LIGHTS > 0
out vec3 vVertexLight;
#endif
#if LIGHTS > 0 || SHINY || REFLECTION
out vec3 vWorld;
#endif
#if SHADOWS
out vec3 vShadow;
#endif
#if REFLECTION
out vec4 vClip;
#endif
#if ADDED
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uEmission;
uniform vec4 uFog;        // colour, density per metre
uniform vec2 uFogShadow;  // fog start, shadow distance
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];
uniform vec4 uLightColour[LIGHTS];
uniform vec4 uLightDir[LIGHTS];
#endif
out vec3 vLight;
out float vFog;
#endif
)") + kLightAt + R"(
void main() {
    mat4 model = mat4(aM0, aM1, aM2, aM3);
    vec4 w = model * vec4(aPos, 1.0);
    vUv = aUv * uUvST.xy + uUvST.zw;
    gl_Position = uViewProj * w;
#if REFLECTION
    vClip = gl_Position;
#endif
    vNormal = mat3(model) * aNormal;
#if VERTEX_LIGHTS > 0
    vVertexLight = vec3(0.0);
    vec3 vn = normalize(vNormal);
    for (int i = 0; i < VERTEX_LIGHTS; ++i)
        vVertexLight += lightAt(uVertexLightPos[i], uVertexLightColour[i], uVertexLightDir[i], w.xyz, vn);
#endif
#if ADDED
    // Lit as its front face; fogged by its distance along the view.
    vec3 an = normalize(vNormal);
    vLight = uAmbient * (0.8 + 0.2 * an.y) + uSunColour * max(dot(an, -uSunDir), 0.0) + uEmission;
#if VERTEX_LIGHTS > 0
    vLight += vVertexLight;
#endif
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) vLight += lightAt(uLightPos[i], uLightColour[i], uLightDir[i], w.xyz, an);
#endif
    float f = max(gl_Position.w - uFogShadow.x, 0.0) * uFog.a;
    vFog = exp2(-f * f);
#endif
#if LIGHTS > 0 || SHINY || REFLECTION
    vWorld = w.xyz;
#endif
#if SHADOWS
    // Looked up a little off the surface along its normal: no acne, no floating.
    vec3 off = normalize(vNormal) * (uShadowTexel * 1.5);
    // The sun's view is orthographic: no divide, straight to texture space.
    vShadow = (uLightViewProj * vec4(w.xyz + off, 1.0)).xyz * 0.5 + 0.5;
#endif
}
)";
const char* kLitVs = kLitVsSource.c_str();

const std::string kLitFsSource = std::string(R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uColour;
out vec4 fragColour;
in vec3 vNormal;
#if VERTEX_LIGHTS > 0
in vec3 vVertexLight;
#else
const vec3 vVertexLight = vec3(0.0);  // no interpolated value to set up for every triangle
#endif
#if LIGHTS > 0 || SHINY
in vec3 vWorld;
#endif
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uEye;
uniform vec3 uEmission;
uniform float uShine;
uniform vec4 uFog;        // colour, density per metre
uniform vec2 uFogShadow;  // fog start, shadow distance
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];     // xyz, range
uniform vec4 uLightColour[LIGHTS];
uniform vec4 uLightDir[LIGHTS];     // xyz, cosine of the half angle (-2: all round)
#endif
#if SHADOWS
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStep;  // a texel in texture space
float shadowAt(float depth, float ndl) {
    // Four filtered compares around the point: a soft edge some four texels wide.
    // Outside the map, and fading out towards the shadow distance, it is lit. Plain things
    // (the car, cones, posts, fences: many sides turned from the sun) take none where they
    // cannot show: outside the map, past the shadow distance, on a side turned from the
    // sun. The count varies by pixel in a loop, which the rasteriser leaves as soon as no
    // pixel of its block needs another turn (both sides of a branch would be run). Textured
    // surfaces (the grounds above all) nearly always need all four, and the four written
    // out run faster than the loop.
    vec3 p = vShadow;
    bool none = p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0 ||
                depth >= uFogShadow.y || ndl <= 0.0;
    float z = p.z - 0.0008;
    float d = uShadowStep * 0.75;
#if TEXTURED
    float s = texture(uShadowMap, vec3(p.xy + vec2(-d, -d), z)) + texture(uShadowMap, vec3(p.xy + vec2(d, -d), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-d, d), z)) + texture(uShadowMap, vec3(p.xy + vec2(d, d), z));
#else
    int taps = none ? 0 : 4;
    float s = 0.0;
    for (int i = 0; i < taps; ++i)
        s += texture(uShadowMap, vec3(p.xy + vec2((i & 1) != 0 ? d : -d, (i & 2) != 0 ? d : -d), z));
#endif
    float fade = clamp((depth - 0.8 * uFogShadow.y) / (0.2 * uFogShadow.y), 0.0, 1.0);
    return none ? 1.0 : mix(s * 0.25, 1.0, fade);
}
#endif
)") + kLightAt + R"(
void main() {
#if TEXTURED
    vec4 albedo = texture(uTex, vUv) * uColour;
#else
    vec4 albedo = uColour;
#endif
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float ndl = max(dot(n, -uSunDir), 0.0);
    float depth = 1.0 / gl_FragCoord.w;  // distance along the view
#if SHADOWS
    float lit = shadowAt(depth, ndl);  // only ever taken times ndl
#else
    float lit = 1.0;
#endif
    // Sky light from above, less of it bounced up from the ground.
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColour * (ndl * lit) + uEmission + vVertexLight;
#if LIGHTS > 0
    for (int i = 0; i < LIGHTS; ++i) light += lightAt(uLightPos[i], uLightColour[i], uLightDir[i], vWorld, n);
#endif
    vec3 colour = albedo.rgb * light;
#if SHINY
    // The sun's highlight on glossy things (paint, glass).
    vec3 v = normalize(uEye - vWorld);
    float highlight = pow(max(dot(n, normalize(v - uSunDir)), 0.0), 8.0 + 56.0 * uShine);
    colour += uSunColour * (highlight * uShine * lit * step(0.001, ndl));
#endif
    // Fog thickens past its start towards the horizon colour.
    float f = max(depth - uFogShadow.x, 0.0) * uFog.a;
    colour = mix(uFog.rgb, colour, exp2(-f * f));
    fragColour = vec4(colour, albedo.a);
}
)";
const char* kLitFs = kLitFsSource.c_str();

// Light added to what lies beneath (lamplight on the ground, headlight beams): flat
// glows whose light and fog vary too little over a triangle to be worth a pixel's work,
// so the lit vertex stage (with ADDED) does them and this stage only looks up the texture.
// Fogged towards black: added light fades to nothing.
const char* kAddedFs = R"(
in vec2 vUv;
in vec3 vLight;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uColour;
out vec4 fragColour;
void main() {
    vec4 albedo = texture(uTex, vUv) * uColour;
    fragColour = vec4(albedo.rgb * (vLight * vFog), albedo.a);
}
)";

// A planar mirror: the reflection, drawn into a texture from the mirrored viewpoint with
// the viewing camera's projection, is looked up where the surface lands on the screen.
// The surface's own look (its texture and colour under the sun and the sky light) shows
// through where the material reflects less than all: the share of the reflection is
// uReflectivity seen head-on, rising towards all of it at grazing angles (Schlick's
// approximation), so a wet road shines more the flatter it is seen. Fog as on any surface.
// Its vertex stage is the lit one with REFLECTION set.
const char* kMirrorFs = R"(
in vec2 vUv;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vClip;
uniform sampler2D uTex;
uniform sampler2D uReflection;
uniform vec4 uColour;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColour;
uniform vec3 uEye;
uniform vec3 uEmission;
uniform float uReflectivity;  // share of the reflection seen head-on, 0..1
uniform vec4 uFog;            // colour, density per metre
uniform vec2 uFogShadow;      // fog start, shadow distance
out vec4 fragColour;
void main() {
    vec2 s = vClip.xy / vClip.w * 0.5 + 0.5;
    vec3 reflected = texture(uReflection, s).rgb;
    vec4 albedo = texture(uTex, vUv) * uColour;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient * (0.8 + 0.2 * n.y) + uSunColour * max(dot(n, -uSunDir), 0.0) + uEmission;
    vec3 surface = albedo.rgb * light;
    float facing = clamp(dot(n, normalize(uEye - vWorld)), 0.0, 1.0);
    float k = 1.0 - facing;
    float k2 = k * k;
    float r = clamp(uReflectivity, 0.0, 1.0);
    r += (1.0 - r) * (k2 * k2 * k);
    vec3 colour = mix(surface, reflected, r);
    float depth = 1.0 / gl_FragCoord.w;
    float f = max(depth - uFogShadow.x, 0.0) * uFog.a;
    colour = mix(uFog.rgb, colour, exp2(-f * f));
    fragColour = vec4(colour, albedo.a);
}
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

// A gradient from the horizon to the zenith, a glow around the sun and a cloud layer (a
// tiling texture seen on a plane high above, thinning towards the horizon). Below the
// horizon the far ground fades into the fog.
const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;     // towards the sun
uniform vec4 uSunGlow;    // colour, strength
uniform vec4 uClouds;     // colour, cover
uniform vec2 uCloudDrift;
uniform sampler2D uCloudTex;
out vec4 fragColour;
void main() {
    vec3 d = normalize(vDir);
    float y = d.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, sqrt(y)) : mix(uHorizon, uGround, min(-y * 6.0, 1.0));
    float sun = max(dot(d, uSunDir), 0.0);
    float s2 = sun * sun, s8 = s2 * s2 * s2 * s2;
    float s64 = s8 * s8, s256 = s64 * s64 * s64 * s64;
    c += uSunGlow.rgb * (uSunGlow.a * (s8 * 0.35 + s256));
    vec2 uv = d.xz / (max(y, 0.0) + 0.12) * 0.18 + uCloudDrift;
    float t = texture(uCloudTex, uv).r;
    float cover = smoothstep(1.0 - uClouds.a, 1.35 - uClouds.a, t) * smoothstep(0.0, 0.25, y);
    c = mix(c, uClouds.rgb * (0.8 + 0.2 * t), cover * 0.9);
    fragColour = vec4(c, 1.0);
}
)";

// Particle fields: one point each in one draw (vertex n is particle n), a square facing
// the camera as wide as the particle on the picture, placed from the particle's number
// alone (a hash gives its spot in the box, its speed, size and phase), wrapped into the box
// round the eye, faded near the box's edges and the eye, and fogged. A point is one vertex
// and one primitive for the rasteriser where a quad of two triangles was four and two.
const char* kParticlesVs = R"(
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uCentre;   // the box's centre
uniform vec3 uExtent;
uniform vec3 uFall;     // drift per second
uniform vec3 uTimeSway; // game time, sway in metres, size in metres
uniform vec2 uFog;      // start, density per metre
uniform float uPixelsPerMetre;  // across the picture at unit distance along the view
out float vAlpha;
out float vFog;
vec3 hash3(uint n) {
    uvec3 v = uvec3(n) * uvec3(1597334677u, 3812015801u, 2798796415u);
    v = (v.yzx ^ (v >> 16u)) * uvec3(2246822519u, 3266489917u, 668265263u);
    v ^= v >> 15u;
    return vec3(v) * (1.0 / 4294967296.0);
}
void main() {
    uint particle = uint(gl_VertexID);
    vec3 r = hash3(particle + 1u);
    vec3 q = hash3(particle + 7919u);
    float t = uTimeSway.x;
    vec3 p = r * uExtent + uFall * (t * (0.7 + 0.6 * q.x));
    p.x += uTimeSway.y * sin(t * (0.9 + 0.6 * q.y) + q.z * 6.2832);
    p.z += uTimeSway.y * cos(t * (0.7 + 0.5 * q.z) + q.y * 6.2832);
    vec3 local = (fract((p - uCentre) / uExtent + 0.5) - 0.5) * uExtent;
    vec3 edge = abs(local) / (uExtent * 0.5);
    vec3 at = uCentre + local;
    float eye = length(at - uEye);
    vAlpha = (1.0 - smoothstep(0.7, 1.0, max(max(edge.x, edge.y), edge.z))) * smoothstep(0.4, 1.2, eye);
    float f = max(eye - uFog.x, 0.0) * uFog.y;
    vFog = exp2(-f * f);
    gl_Position = uViewProj * vec4(at, 1.0);
    // A square of its size facing the camera shows this wide at its distance along the view.
    float size = uTimeSway.z * (0.6 + 0.8 * q.x);
    gl_PointSize = size * uPixelsPerMetre / max(gl_Position.w, 1e-3);
}
)";

const char* kParticlesFs = R"(
in float vAlpha;
in float vFog;
uniform sampler2D uTex;
uniform vec4 uColour;
uniform vec3 uLight;     // sky and sun light on the particles
uniform vec3 uFogColour;
out vec4 fragColour;
void main() {
    // The point's corner at the top left is the texture's top left, as on a quad.
    vec4 c = texture(uTex, vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y)) * uColour;
    fragColour = vec4(mix(uFogColour, c.rgb * uLight, vFog), c.a * vAlpha);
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

}  // namespace

Shaders::Shaders(bool gles) : gles_(gles) {
    // The common cases, ready before the first frame.
    lit(0, true, true, false, false, false);
    lit(0, true, false, false, false, false);
    shadow.id = compile(kShadowVs, kShadowFs, "shadow");
    sky.id = compile(kSkyVs, kSkyFs, "sky");
    ui.id = compile(kUiVs, kUiFs, "ui", "#define EXTERNAL 0\n");
    uiExternal.id = compile(kUiVs, kUiFs, "ui", "#define EXTERNAL 1\n");
}

namespace {

std::string head(bool gles, const std::string& defines) {
    return (gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n") + defines;
}

std::string litDefines(int lights, bool shadows, bool textured, bool shiny, bool vertexLights,
                       bool reflection = false, bool added = false) {
    return "#define VERTEX_LIGHTS " + std::to_string(vertexLights ? kMaxVertexLights : 0) + "\n#define LIGHTS " +
           std::to_string(lights) + "\n#define SHADOWS " + std::to_string(shadows ? 1 : 0) +
           "\n#define TEXTURED " + std::to_string(textured ? 1 : 0) + "\n#define SHINY " +
           std::to_string(shiny ? 1 : 0) + "\n#define REFLECTION " + std::to_string(reflection ? 1 : 0) +
           "\n#define ADDED " + std::to_string(added ? 1 : 0) + "\n";
}
// Added light: the lit vertex stage lighting and fogging, textured.
std::string addedDefines(int lights, bool vertexLights) {
    return litDefines(lights, false, true, false, vertexLights, false, true);
}
// The mirror: the lit vertex stage with its inputs, no lights of its own.
const std::string kMirrorDefines = litDefines(0, false, true, false, false, true);

}  // namespace

std::vector<ProgramSource> programSources(bool gles) {
    std::vector<ProgramSource> out;
    auto add = [&](std::string name, const char* vs, const char* fs, const std::string& defines) {
        out.push_back({std::move(name), head(gles, defines) + vs, head(gles, defines) + fs});
    };
    for (int lights = 0; lights <= kMaxLights; ++lights)
        for (bool shadows : {false, true})
            for (bool textured : {false, true})
                for (bool shiny : {false, true})
                    for (bool vertexLights : {false, true})
                        add("lit lights=" + std::to_string(lights) + " shadows=" + std::to_string(shadows) +
                                " textured=" + std::to_string(textured) + " shiny=" + std::to_string(shiny) +
                                " vertexlights=" + std::to_string(vertexLights),
                            kLitVs, kLitFs, litDefines(lights, shadows, textured, shiny, vertexLights));
    for (int lights = 0; lights <= kMaxLights; ++lights)
        for (bool vertexLights : {false, true})
            add("added light lights=" + std::to_string(lights) + " vertexlights=" + std::to_string(vertexLights), kLitVs,
                kAddedFs, addedDefines(lights, vertexLights));
    add("mirror", kLitVs, kMirrorFs, kMirrorDefines);
    add("shadow", kShadowVs, kShadowFs, {});
    add("sky", kSkyVs, kSkyFs, {});
    add("particles", kParticlesVs, kParticlesFs, {});
    add("ui", kUiVs, kUiFs, "#define EXTERNAL 0\n");
    add("ui external", kUiVs, kUiFs, "#define EXTERNAL 1\n");
    return out;
}

GLuint Shaders::compile(const char* vs, const char* fs, const char* what, const std::string& defines) {
    const std::string head = render::head(gles_, defines);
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

Program& Shaders::particles() {
    if (!particles_.id) {
        particles_.id = compile(kParticlesVs, kParticlesFs, "particles");
        glUseProgram(particles_.id);
        glUniform1i(particles_.loc("uTex"), 0);
    }
    return particles_;
}

LitProgram& Shaders::lit(int lights, bool shadows, bool textured, bool reflection, bool shiny, bool vertexLights,
                         bool added) {
    lights = std::clamp(lights, 0, kMaxLights);
    size_t index = reflection ? std::size(litVariants_) - 1
                              : size_t((((lights * 2 + (shadows ? 1 : 0)) * 2 + (textured ? 1 : 0)) * 2 + (shiny ? 1 : 0)) *
                                           2 +
                                       (vertexLights ? 1 : 0));
    LitProgram& p = added && !reflection ? addedVariants_[size_t(lights * 2 + (vertexLights ? 1 : 0))] : litVariants_[index];
    if (p.id) return p;
    if (reflection) p.id = compile(kLitVs, kMirrorFs, "mirror", kMirrorDefines);
    else if (added) p.id = compile(kLitVs, kAddedFs, "added light", addedDefines(lights, vertexLights));
    else p.id = compile(kLitVs, kLitFs, "lit", litDefines(lights, shadows, textured, shiny, vertexLights));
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
    p.vertexLightPos = at("uVertexLightPos");
    p.vertexLightColour = at("uVertexLightColour");
    p.vertexLightDir = at("uVertexLightDir");
    p.eye = at("uEye");
    p.emission = at("uEmission");
    p.shine = at("uShine");
    p.reflectivity = at("uReflectivity");
    p.fog = at("uFog");
    p.fogShadow = at("uFogShadow");
    p.shadowTexel = at("uShadowTexel");
    p.shadowStep = at("uShadowStep");
    glUseProgram(p.id);
    glUniform1i(p.tex, 0);
    glUniform1i(p.shadowMap, 1);
    glUniform1i(p.reflection, 2);
    return p;
}

}  // namespace ts::render
