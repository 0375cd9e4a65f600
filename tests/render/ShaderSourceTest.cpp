// Every shader program, in both dialects, checked by the reference GLSL compiler,
// glslangValidator: OpenGL ES 3.0 ("#version 300 es") as a phone's driver reads it, and
// OpenGL 3.3 core. No GL context is needed, so nothing a desktop driver lets pass goes
// unnoticed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/render/Shaders.h"
#include "tests/support/TempDir.h"

namespace {

// Runs glslangValidator over one program (both stages, linked); empty when it passes.
std::string validate(const std::filesystem::path& dir, const ts::render::ProgramSource& p) {
    auto vs = dir / "program.vert", fs = dir / "program.frag";
    std::ofstream(vs) << p.vertex;
    std::ofstream(fs) << p.fragment;
    std::string cmd = std::string(GLSLANG_VALIDATOR) + " -l '" + vs.string() + "' '" + fs.string() + "' 2>&1";
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return "cannot run " + cmd;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    int status = pclose(pipe);
    return status == 0 ? std::string() : out.empty() ? "exit status " + std::to_string(status) : out;
}

}  // namespace

TEST(ShaderSource, EveryProgramIsValidOpenGlEs30AndOpenGl33) {
    ts::test::TempDir dir;
    for (bool gles : {true, false}) {
        auto programs = ts::render::programSources(gles);
        ASSERT_GE(programs.size(), 40u);
        for (auto& p : programs) {
            EXPECT_EQ(p.vertex.rfind(gles ? "#version 300 es\n" : "#version 330 core\n", 0), 0u) << p.name;
            EXPECT_EQ(validate(dir.path(), p), "") << (gles ? "ES 3.0 " : "3.3 core ") << p.name;
        }
    }
}

TEST(ShaderSource, TheValidatorCatchesWhatAnEsDriverRefuses) {
    // A fragment shader without a default float precision is not ES 3.0.
    ts::test::TempDir dir;
    auto p = ts::render::programSources(true).front();
    p.fragment.erase(p.fragment.find("precision highp float;\n"), 23);
    EXPECT_NE(validate(dir.path(), p), "");
}
