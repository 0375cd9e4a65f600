#pragma once
// The command line of `tightspot` (docs/command-line.md): options into RunOptions, and the
// checks that need nothing but the options themselves.
#include <filesystem>
#include <optional>

#include "app/RunGame.h"

namespace ts {

// Exit codes, as documented.
enum ExitCode : int {
    kExitOk = 0,
    kExitLevelLost = 1,  // an autopilot run lost a level
    kExitBadInput = 2,   // command line, script, data files or data folder
    kExitNoWindow = 3,   // no window with an OpenGL context, and nothing to fall back to
    kExitFolderInUse = 4,  // another running copy holds the data folder
    kExitNoMedia = 5,    // the media module (window, rendering, sound) cannot be loaded
};

// "0.1.0": the project's version.
const char* gameVersion();

// Parses argv into `opt`. Returns an exit code when the program should stop here (--help,
// --version, or a bad command line, whose message went to standard error).
std::optional<int> parseCommandLine(int argc, char** argv, RunOptions& opt);

// An explicitly given data folder must exist or be creatable, be a folder, and be
// writable or hold a readable saved game. Throws std::runtime_error naming the folder and the reason.
void checkDataDir(const std::filesystem::path& dir);

}  // namespace ts
