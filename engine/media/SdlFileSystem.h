#pragma once
// The SDL backend of the file system, for the windowed game: SDL's base and preference
// paths, and files read through SDL's streams (which, on a phone, read the game's data
// from inside the app package).
#include <memory>

#include "platform/FileSystem.h"

namespace ts::media {

std::unique_ptr<FileSystem> sdlFileSystem();

}  // namespace ts::media
