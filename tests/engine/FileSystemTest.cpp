/*
 * Checks where contentFolder() finds the game's data, and which folders the POSIX file system
 * names. The search begins at the installed file system's programFolder() and tries
 * share/tightspot there and in the folders above. The fixture builds a scratch tree on disk, each
 * test installs a fake that places the program somewhere in it, and TearDown puts the POSIX one
 * back, because the installed file system is shared by the whole process.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace ts {
namespace {

// Reads through it fail, so a search that succeeds with it has looked at the disk itself and not
// gone through readFile.
class FixedFolders : public FileSystem {
public:
    explicit FixedFolders(std::filesystem::path program) : program_(std::move(program)) {}
    std::filesystem::path programFolder() const override { return program_; }
    std::filesystem::path userDataFolder() const override { return {}; }
    bool readFile(const std::filesystem::path&, std::string&, std::string& error) const override {
        error = "not here";
        return false;
    }
private:
    std::filesystem::path program_;
};

struct DataFolderTest : ::testing::Test {
    // The process id keeps test programs that run at the same time out of each other's trees.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("tightspot-fs-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(root); }
    void TearDown() override {
        // The fake goes before its tree does, so a later test never starts with a program folder
        // that was removed.
        installFileSystem(posixFileSystem());
        std::filesystem::remove_all(root);
    }
    void makeData(const std::filesystem::path& share) {
        std::filesystem::create_directories(share / "config");
        std::ofstream(share / "config" / "game.json") << "{}";
    }
};

TEST_F(DataFolderTest, FoundInTheProgramsFolderOrUpToThreeAbove) {
    struct Case { const char* program; const char* data; } cases[] = {
        {"usr/bin", "usr/share/tightspot"},                   // installed
        {"build/app", "build/share/tightspot"},               // a build folder's program
        {"build/tests/engine", "build/share/tightspot"},      // a build folder's test
        {"portable", "portable/share/tightspot"},             // program and data side by side
        {"a/b/c/d", "a/share/tightspot"},                     // three above
    };
    for (auto& c : cases) {
        // Each case starts from an empty tree, so only its own data can be found. For "a/b/c/d"
        // the search passes a/b/c and a/b and ends at a.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / c.program);
        makeData(root / c.data);
        installFileSystem(std::make_unique<FixedFolders>(root / c.program));
        EXPECT_EQ(contentFolder(), root / c.data) << c.program;
    }
}

TEST_F(DataFolderTest, NearestWinsAndAFolderWithoutConfigurationDoesNotCount) {
    std::filesystem::create_directories(root / "x/bin/share/tightspot");  // no config/game.json
    makeData(root / "x/share/tightspot");
    makeData(root / "share/tightspot");
    installFileSystem(std::make_unique<FixedFolders>(root / "x/bin"));
    EXPECT_EQ(contentFolder(), root / "x/share/tightspot");
}

TEST_F(DataFolderTest, MissingDataNamesEveryPlaceLookedAt) {
    std::filesystem::create_directories(root / "a/b/c/d/e");
    makeData(root / "share/tightspot");  // four above: too far
    installFileSystem(std::make_unique<FixedFolders>(root / "a/b/c/d/e"));
    // The message is needed as well as the throw, so the exception is caught by hand.
    try {
        contentFolder();
        FAIL() << "no data folder should be found";
    } catch (const std::runtime_error& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("data folder is missing"), std::string::npos) << what;
        for (auto* p : {"a/b/c/d/e/share/tightspot", "a/b/c/d/share/tightspot", "a/b/c/share/tightspot", "a/b/share/tightspot"})
            EXPECT_NE(what.find((root / p).string()), std::string::npos) << what;
        EXPECT_EQ(what.find((root / "a/share/tightspot").string() + ","), std::string::npos) << what;
    }
}

TEST_F(DataFolderTest, APackagedFolderIsTakenAsItIs) {
    // An app package's assets cannot be looked at; the backend's word is taken.
    struct Packaged : FixedFolders {
        using FixedFolders::FixedFolders;
        std::filesystem::path packagedContentFolder() const override { return "share/tightspot"; }
    };
    makeData(root / "share/tightspot");
    // A search from bin would find the data made one folder above and give its full path; the
    // relative path expected below shows that no search was made.
    installFileSystem(std::make_unique<Packaged>(root / "bin"));
    EXPECT_EQ(contentFolder(), std::filesystem::path("share/tightspot"));
}

TEST(PosixFileSystem, SavedStateStaysInTheXdgDataFolder) {
    auto fs = posixFileSystem();
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because setenv may invalidate the pointer getenv returned.
    std::string saved = xdg ? xdg : "";
    ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
    EXPECT_EQ(fs->userDataFolder(), std::filesystem::path("/somewhere/data/tightspot"));
    ::unsetenv("XDG_DATA_HOME");
    if (const char* home = std::getenv("HOME"); home && *home) {
        EXPECT_EQ(fs->userDataFolder(), std::filesystem::path(home) / ".local/share/tightspot");
    }
    // A variable that was not set before stays unset, as the unsetenv above left it.
    if (xdg) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    EXPECT_EQ(fs->programFolder(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace ts
