// The program's media side: the module is opened on the first call that needs it, never
// in a headless run that draws nothing.
#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>

#include "app/MediaSide.h"
#include "platform/FileSystem.h"

namespace ts {

namespace {

constexpr const char* kModuleName = "tightspot-media.so";

// Beside the program (a build folder), else where an installed tree keeps it.
std::filesystem::path modulePath() {
    const std::filesystem::path program = fileSystem().programFolder();
    std::filesystem::path beside = program / kModuleName;
    std::error_code ec;
    if (std::filesystem::exists(beside, ec)) return beside;
    return program.parent_path() / "lib" / "tightspot" / kModuleName;
}

struct Loaded {
    const MediaSide* side = nullptr;
    std::string error;
};

Loaded load() {
    Loaded l;
    const std::filesystem::path path = modulePath();
    // Every symbol now: a module that does not fit this program fails here, not mid-run.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.error = "cannot load the media module " + path.string() + ": " + (why ? why : "unknown error");
        return l;
    }
    using Entry = const MediaSide* (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "tightspot_media_side"));
    const MediaSide* side = entry ? entry() : nullptr;
    if (!side || std::string_view(side->build) != TS_MEDIA_BUILD || side->optionsSize != sizeof(RunOptions)) {
        l.error = "the media module " + path.string() + " belongs to another build of the game";
        dlclose(handle);
        return l;
    }
    l.side = side;  // stays loaded for the rest of the process
    return l;
}

}  // namespace

const MediaSide* mediaSide(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.side && error) *error = loaded.error;
    return loaded.side;
}

}  // namespace ts
