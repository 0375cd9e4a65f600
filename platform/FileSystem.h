#pragma once
// Where the game's files are: the running program, the per-user folder of saved state,
// and the game's read-only data, and how that data is read. One backend per platform
// answers (POSIX for headless runs, SDL for the window); the data folder is looked up
// from the program's folder the same way everywhere.
#include <filesystem>
#include <memory>
#include <string>

namespace ts {

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The folder the running program is in; empty when it cannot be told.
    virtual std::filesystem::path programFolder() const = 0;
    // The per-user folder of saved state; it may not exist yet.
    virtual std::filesystem::path userDataFolder() const = 0;
    // Reads a whole file (the game's data goes through here, so a backend can read it
    // from inside an app package). False, with the reason, when it cannot.
    virtual bool readFile(const std::filesystem::path& file, std::string& bytes, std::string& error) const = 0;
    // Where the platform packs the game's data with the program, when it does (an app
    // package's assets, which readFile reads and nothing can list); empty: look it up.
    virtual std::filesystem::path packagedContentFolder() const { return {}; }
};

// The backend in use: the POSIX one (XDG folders) until another is installed.
const FileSystem& fileSystem();
// Installs a backend for the rest of the run and forgets the data folder found so far.
void installFileSystem(std::unique_ptr<FileSystem> backend);
std::unique_ptr<FileSystem> posixFileSystem();

// The game's data folder (config/, courses/, fonts/): the backend's packaged one, else
// `share/tightspot` in the program's
// folder or in one of the three folders above it, the first that holds config/game.json.
// That is PREFIX/share/tightspot for PREFIX/bin/tightspot, and the build folder's own
// copy for a program or test built in it. Throws std::runtime_error naming every place
// looked at when there is none.
const std::filesystem::path& contentFolder();

}  // namespace ts
