// The two file-system backends give the same folders and read files alike: a saved game
// stays where it is whichever kind of run opens it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "engine/media/SdlFileSystem.h"
#include "platform/FileSystem.h"
#include "tests/support/TempDir.h"

namespace {

// Runs the POSIX and SDL file systems through one set of checks, so that a difference in a folder,
// a read or an error message fails under the name of the one that strays.
struct Backend {
    const char* name;
    std::unique_ptr<ts::FileSystem> (*make)();
};
const Backend kBackends[] = {{"posix", ts::posixFileSystem}, {"sdl", ts::media::sdlFileSystem}};

}  // namespace

TEST(FileSystemBackends, SameFoldersAndTheSameReads) {
    ts::test::TempDir dir;
    const char* was = std::getenv("XDG_DATA_HOME");
    // Copied, because the setenv below may invalidate the pointer getenv returned.
    std::string saved = was ? was : "";
    ::setenv("XDG_DATA_HOME", (dir / "xdg").c_str(), 1);
    // The length of 13 is given so that the string keeps its NUL: 7 bytes of JSON, a newline, the
    // NUL and the 4 of "tail".
    std::ofstream(dir / "data.json", std::ios::binary) << std::string("{\"a\":1}\n\0tail", 13);
    std::ofstream(dir / "empty.json");
    for (auto& b : kBackends) {
        SCOPED_TRACE(b.name);
        auto fs = b.make();
        EXPECT_EQ(fs->userDataFolder(), dir / "xdg" / "tightspot");
        EXPECT_EQ(fs->programFolder(), std::filesystem::canonical("/proc/self/exe").parent_path());
        std::string bytes, why;
        ASSERT_TRUE(fs->readFile(dir / "data.json", bytes, why)) << why;
        EXPECT_EQ(bytes, std::string("{\"a\":1}\n\0tail", 13));
        // bytes still holds the first file here, so an empty file must clear it.
        ASSERT_TRUE(fs->readFile(dir / "empty.json", bytes, why)) << why;
        EXPECT_EQ(bytes, "");
        EXPECT_FALSE(fs->readFile(dir / "missing.json", bytes, why));
        EXPECT_NE(why.find("cannot open the file"), std::string::npos) << why;
    }
    if (was) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}
