// icongen: writes the game's icon as PNG files for the desktop, one a size:
//   icongen --out DIR --name NAME [--sizes 16,32,...]   ->  DIR/NxN/apps/NAME.png
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "content/pictures/Pictures.h"
#include "engine/render/Png.h"

int main(int argc, char** argv) {
    std::filesystem::path out;
    std::string name = "tightspot";
    std::vector<int> sizes{16, 24, 32, 48, 64, 128, 256, 512};
    CLI::App cli{"Writes the game's icon as PNG files"};
    cli.add_option("--out", out, "Folder of the icon theme (hicolor)")->required();
    cli.add_option("--name", name, "File name of the icon, without .png");
    // With the delimiter one argument can carry the whole list, as in 16,32. A size outside 8 to
    // 1024 fails the parse, before any picture is drawn.
    cli.add_option("--sizes", sizes, "Sizes in pixels")->delimiter(',')->check(CLI::Range(8, 1024));
    // On --help or a bad option this macro returns from main with the parser's exit code.
    CLI11_PARSE(cli, argc, argv);
    for (int size : sizes) {
        ts::pictures::Pixels px;
        ts::content::drawAppIcon(px, size);
        auto png = ts::render::encodePng(px.width, px.height, px.rgba);
        auto dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        // Given ec, this reports failure there instead of throwing; a folder that already exists
        // is no error.
        std::filesystem::create_directories(dir, ec);
        std::ofstream file(dir / (name + ".png"), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        // A file that failed to open stays in a failed state through the write, so one test here
        // covers folder, opening and writing. Icons of earlier sizes stay on disk.
        if (png.empty() || ec || !file) {
            std::fprintf(stderr, "icongen: cannot write %s\n", (dir / (name + ".png")).c_str());
            return 1;
        }
    }
    return 0;
}
