/*
 * Holds the one file system backend and finds the game's data folder through it. The POSIX backend
 * is made on first use if none is installed, and a folder once found is kept until another backend
 * comes in.
 */
#include "platform/FileSystem.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace ts {

namespace {

struct State {
    std::mutex lock;
    std::unique_ptr<FileSystem> backend;
    std::filesystem::path content;
};

State& state() {
    static State s;
    return s;
}

constexpr int kLevelsUp = 3;

}  // namespace

const FileSystem& fileSystem() {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.backend) s.backend = posixFileSystem();
    return *s.backend;
}

// Destroys the previous backend, so references from earlier fileSystem() calls must be out of use
// by then.
void installFileSystem(std::unique_ptr<FileSystem> backend) {
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    s.backend = std::move(backend);
    s.content.clear();
}

const std::filesystem::path& contentFolder() {
    // Both are asked before the lock is taken: fileSystem() locks the same mutex, which is not
    // recursive.
    std::filesystem::path packaged = fileSystem().packagedContentFolder();
    std::filesystem::path program = fileSystem().programFolder();
    State& s = state();
    std::lock_guard<std::mutex> g(s.lock);
    if (!s.content.empty()) return s.content;
    if (!packaged.empty()) return s.content = packaged;
    std::string looked;
    std::filesystem::path dir = program;
    // Program folder first, then up to three parents: from /a/b/c/d the last one tried is /a.
    for (int up = 0; up <= kLevelsUp && !dir.empty(); ++up) {
        auto candidate = dir / "share" / "tightspot";
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate / "config" / "game.json", ec)) {
            s.content = candidate;
            return s.content;
        }
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        // The root is its own parent; going on would only try it again.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    throw std::runtime_error("the game's data folder is missing: no config/game.json in " +
                             (looked.empty() ? std::string("(the program's folder is unknown)") : looked));
}

}  // namespace ts
