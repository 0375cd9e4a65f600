#pragma once
// The renderer's shader programs: the lit surface in its variants (point/spot lights,
// sun shadows, textured), the planar mirror, the shadow pass, the sky, particle fields
// and the interface.
// One source for OpenGL 3.3 core and OpenGL ES 3.0: only the version line differs.
#include <epoxy/gl.h>

#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts::render {

constexpr int kMaxLights = 8;
// Point and spot lights beyond the per-pixel count lit per vertex, nearest first.
constexpr int kMaxVertexLights = 4;

// A program whose uniform locations are looked up by name on first use.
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
          ambient = -1, sunDir = -1, sunColour = -1, lightPos = -1, lightColour = -1, lightDir = -1, eye = -1,
          emission = -1, shine = -1, reflectivity = -1, fog = -1, fogShadow = -1, shadowTexel = -1, shadowStep = -1,
          vertexLightPos = -1, vertexLightColour = -1, vertexLightDir = -1;
};

// One program's two stages exactly as they are compiled, for checks without a GL context.
struct ProgramSource {
    std::string name;  // "lit lights=2 shadows=1 textured=0 reflection=0", "sky", ...
    std::string vertex, fragment;
};
// Every program the renderer can build, in the OpenGL ES or the desktop dialect.
std::vector<ProgramSource> programSources(bool gles);

class Shaders {
public:
    // Compiles the programs every frame needs. gles: OpenGL ES shading language.
    // Throws std::runtime_error with the driver's log when one does not build.
    explicit Shaders(bool gles);

    // The lit variant, compiled on first use. Texture units: 0 the main texture, 1 the
    // shadow map, 2 a mirror's reflection.
    // shiny: with the sun's highlight, for materials with some shine. vertexLights: with the
    // point and spot lights lit per vertex (scenes with no more lights than the per-pixel
    // count skip that work). reflection: the planar mirror's own program instead (the other
    // choices do not apply to it). added: for light added to what lies beneath, lit and
    // fogged per vertex, textured, without the sun's shadow or highlight.
    LitProgram& lit(int lights, bool shadows, bool textured, bool reflection, bool shiny = false,
                    bool vertexLights = true, bool added = false);

    Program shadow, sky, ui, uiExternal;  // uiExternal: a render texture drawn opaque
    // Particle fields, compiled on first use (most scenes have none).
    Program& particles();

private:
    GLuint compile(const char* vs, const char* fs, const char* what, const std::string& defines = {});
    bool gles_;
    Program particles_;
    // [(((lights * 2 + shadows) * 2 + textured) * 2 + shiny) * 2 + vertexLights], the last
    // one for planar mirrors.
    LitProgram litVariants_[16 * (kMaxLights + 1) + 1];
    LitProgram addedVariants_[2 * (kMaxLights + 1)];  // [lights * 2 + vertexLights]
};

}  // namespace ts::render
