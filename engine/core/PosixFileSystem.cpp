// The POSIX backend of the file system: the program's folder from /proc/self/exe, saved
// state in the XDG data folder. It loads no media library, so headless runs start fast.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/FileSystem.h"

namespace ts {

namespace {

class PosixFileSystem : public FileSystem {
public:
    std::filesystem::path programFolder() const override {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec || exe.empty()) return {};
        return exe.parent_path();
    }
    std::filesystem::path userDataFolder() const override {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
            return std::filesystem::path(xdg) / "tightspot";
        if (const char* home = std::getenv("HOME"); home && *home)
            return std::filesystem::path(home) / ".local" / "share" / "tightspot";
        return std::filesystem::current_path() / "tightspot-data";
    }
    bool readFile(const std::filesystem::path& file, std::string& bytes, std::string& error) const override {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            error = "cannot open the file";
            return false;
        }
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            error = "cannot read the file";
            return false;
        }
        return true;
    }
};

}  // namespace

std::unique_ptr<FileSystem> posixFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace ts
