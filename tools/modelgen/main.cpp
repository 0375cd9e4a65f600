// Writes the game's models, or checks that the files in a folder are what it writes.
//   modelgen [--out DIR]      generate (default: the game's content/models)
//   modelgen --check [DIR]    compare every model file in DIR with a fresh one
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <CLI/CLI.hpp>

#include "tools/modelgen/Models.h"

namespace fs = std::filesystem;
using namespace ts::modelgen;

int main(int argc, char** argv) {
    CLI::App cli{"Writes the game's models as glTF 2.0 files"};
    std::string out = TS_MODEL_DIR;
    std::string checkDir;
    bool check = false;
    cli.add_option("--out", out, "Folder to write into");
    auto* c = cli.add_option("--check", checkDir, "Compare the files in this folder with fresh ones")->expected(0, 1);
    CLI11_PARSE(cli, argc, argv);
    // The option may come with no value, so its presence is read from the count and not from
    // checkDir: a bare --check leaves checkDir empty and the next line falls back to TS_MODEL_DIR.
    check = c->count() > 0;
    fs::path dir = check ? (checkDir.empty() ? fs::path(TS_MODEL_DIR) : fs::path(checkDir)) : fs::path(out);
    if (!check) fs::create_directories(dir);
    int stale = 0;
    size_t bytes = 0;
    for (const NamedModel& m : allModels()) {
        std::string text = writeGltf(m.model);
        fs::path file = dir / (m.name + ".gltf");
        bytes += text.size();
        if (check) {
            // Binary here and in the write below, so no line-ending translation can make an
            // unchanged model compare as different.
            std::ifstream in(file, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            // Reading through rdbuf leaves the state of `in` alone, so it is false here only when
            // the file could not be opened; an empty file opens and counts as different.
            if (!in || s.str() != text) {
                std::cerr << file.string() << ": " << (in ? "differs from what modelgen writes" : "missing") << "\n";
                ++stale;
            }
            continue;
        }
        // An existing file of the same name is truncated. On a failure the run ends at once, and
        // the models written before it stay in the folder.
        std::ofstream o(file, std::ios::binary);
        o << text;
        if (!o) {
            std::cerr << file.string() << ": cannot write\n";
            return 1;
        }
    }
    if (check) {
        if (stale) std::cerr << stale << " model files are out of date: run modelgen\n";
        else std::printf("every model in %s is up to date\n", dir.string().c_str());
        // The exit status carries the result, so a script can fail on stale models.
        return stale ? 1 : 0;
    }
    std::printf("wrote %zu models (%zu bytes) to %s\n", allModels().size(), bytes, dir.string().c_str());
    return 0;
}
