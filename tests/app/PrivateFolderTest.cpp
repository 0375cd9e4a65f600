/*
 * Makes folders inside a temporary directory and checks on disk that each is new and open to its
 * owner alone. It then checks that writeNew creates a file once and refuses a name that is taken
 * or is not a plain file name. Results are read back with slurp and stat, so a refused write that
 * still changed something would show.
 */
#include "app/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"

namespace ts {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct PrivateFolderTest : ::testing::Test {
    test::TempDir tmp;
    // Stays below tmp: members are initialised in order, and this one reads the path of tmp.
    std::filesystem::path parent = tmp.path();
};

TEST_F(PrivateFolderTest, EachFolderIsNewAndOnlyItsOwnerEntersIt) {
    auto a = PrivateFolder::create(parent, "demo-");
    auto b = PrivateFolder::create(parent, "demo-");
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().parent_path(), parent);
    EXPECT_EQ(a.path().filename().string().rfind("demo-", 0), 0u);
    struct stat st{};
    ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
    // The mask drops the file type bits, so a directory's 040700 compares as 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_THROW(PrivateFolder::create(parent / "missing", "demo-"), std::runtime_error);
}

TEST_F(PrivateFolderTest, WritesOnlyNewFilesAndNeverThroughALink) {
    auto dir = PrivateFolder::create(parent, "demo-");
    std::string error;
    ASSERT_TRUE(dir.writeNew("a.png", {'p', 'n', 'g'}, error)) << error;
    EXPECT_EQ(slurp(dir.path() / "a.png"), "png");

    // A name that is taken keeps what it holds, whether a file or a link to elsewhere.
    auto victim = parent / "victim.txt";
    std::ofstream(victim) << "keep me";
    std::filesystem::create_symlink(victim, dir.path() / "b.png");
    // The target does not exist, so a check that follows links would find the name free and the
    // write would create nothing-yet outside the folder.
    std::filesystem::create_symlink(parent / "nothing-yet", dir.path() / "c.png");
    struct Case { const char* name; const char* says; } cases[] = {
        {"a.png", "a.png: File exists"},
        {"b.png", "b.png: File exists"},
        {"c.png", "c.png: File exists"},
        {"../escape.png", "is not a file name"},
        {"", "is not a file name"},
    };
    for (auto& c : cases) {
        // Cleared so that the text of an earlier case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(dir.writeNew(c.name, {'x'}, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
    EXPECT_EQ(slurp(dir.path() / "a.png"), "png");
    EXPECT_EQ(slurp(victim), "keep me");
    EXPECT_FALSE(std::filesystem::exists(parent / "nothing-yet"));
    EXPECT_FALSE(std::filesystem::exists(parent / "escape.png"));
}

}  // namespace
}  // namespace ts
