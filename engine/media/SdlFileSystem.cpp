#include "engine/media/SdlFileSystem.h"

#include <SDL2/SDL.h>

namespace ts::media {

namespace {

std::filesystem::path takePath(char* p) {
    if (!p) return {};
    std::filesystem::path out(p);
    SDL_free(p);
    return out;
}

class SdlFileSystem : public FileSystem {
public:
    std::filesystem::path programFolder() const override {
        // SDL ends folders with a slash; the folder itself is wanted.
        auto p = takePath(SDL_GetBasePath());
        return p.has_filename() ? p : p.parent_path();
    }
    std::filesystem::path userDataFolder() const override {
        // $XDG_DATA_HOME/tightspot or ~/.local/share/tightspot on Linux, as the POSIX
        // backend says, so saved games stay where they are.
        auto p = takePath(SDL_GetPrefPath("", "tightspot"));
        if (p.empty()) return posix_->userDataFolder();
        return p.has_filename() ? p : p.parent_path();
    }
    bool readFile(const std::filesystem::path& file, std::string& bytes, std::string& error) const override {
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        if (!rw) {
            error = std::string("cannot open the file: ") + SDL_GetError();
            return false;
        }
        Sint64 size = SDL_RWsize(rw);
        bytes.clear();
        if (size > 0) bytes.resize(size_t(size));
        size_t got = size > 0 ? SDL_RWread(rw, bytes.data(), 1, bytes.size()) : 0;
        SDL_RWclose(rw);
        if (size < 0 || got != bytes.size()) {
            error = "cannot read the file";
            return false;
        }
        return true;
    }

    std::filesystem::path packagedContentFolder() const override {
#if defined(__ANDROID__)
        return "share/tightspot";  // relative: SDL reads it from the package's assets
#else
        return {};
#endif
    }

private:
    std::unique_ptr<FileSystem> posix_ = posixFileSystem();
};

}  // namespace

std::unique_ptr<FileSystem> sdlFileSystem() { return std::make_unique<SdlFileSystem>(); }

}  // namespace ts::media
