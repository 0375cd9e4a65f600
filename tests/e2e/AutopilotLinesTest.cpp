// Every level played by the built-in driver gives the recorded result line: the same
// win or loss, crashes and game time. Engine work that must not change the game keeps
// this file; a change to the physics or the courses that is meant updates it:
//   tightspot --headless --autopilot --all-levels | grep -v 'wall time' > tests/e2e/autopilot_lines.txt
#include <gtest/gtest.h>

#include <sstream>

#include "Run.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("all levels:", 0) != 0) out.push_back(line);
    return out;
}

}  // namespace

TEST(AutopilotLines, EveryLevelEndsAsRecorded) {
    e2e::DataDir dir;
    std::filesystem::path out = dir.path() / "out.txt";
    std::string cmd = std::string(TIGHTSPOT_BIN) + " --headless --autopilot --all-levels >'" + out.string() + "' 2>&1";
    std::system(cmd.c_str());
    auto want = linesOf(e2e::readFile(std::filesystem::path(E2E_DIR) / "autopilot_lines.txt"));
    auto got = linesOf(e2e::readFile(out));
    ASSERT_EQ(want.size(), 100u);
    ASSERT_EQ(got.size(), want.size()) << e2e::readFile(out);
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
}
