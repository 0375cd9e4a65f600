// Whole levels played through the program on the real physics.
#include <gtest/gtest.h>

#include "Run.h"

using e2e::DataDir;
using e2e::run;

namespace {
bool active(const nlohmann::json& dump, const std::string& name) {
    for (auto& [path, e] : dump["objects"].items())
        if (path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                             path[path.size() - name.size() - 1] == '/'))
            return e["active"];
    return false;
}
}  // namespace

TEST(Drive, TheBuiltInDriverWinsLevelOne) {
    DataDir dir;
    auto r = run(dir, "set-int TotalCash 100\nlevel 1\nload 2\nframes 1\nwait 2.5\nautopilot on\nwait 40\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto& d = r.dumps.at(0);
    EXPECT_TRUE(active(d, "levelCompletePanel"));
    EXPECT_EQ(d["prefs"]["level"], 1);
    EXPECT_GE(d["prefs"]["TotalCash"].get<int>(), 100 + 750);  // cash pick-ups on the way come on top
    EXPECT_EQ(d["analytics"], nlohmann::json::array({"lvlwin_0"}));
}

TEST(Drive, TwoCrashesLoseLevelOne) {
    // Full lock into the obstacles beside the lane, back off, and in again: two counted
    // crashes (either side of the lane has them, so the turn's direction does not matter).
    DataDir dir;
    auto r = run(dir, R"(
set-int TotalCash 100
level 1
load 2
frames 1
wait 2.5
drive 1 1 5
drive -1 0 1
press gearbtn
wait 0.5
drive 1 0 1.5
drive -1 0 1
press gearbtn
wait 0.5
drive 1 1 4
wait 3
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto& d = r.dumps.at(0);
    EXPECT_TRUE(active(d, "levelFailedPanel"));
    EXPECT_FALSE(active(d, "levelCompletePanel"));
    EXPECT_EQ(d["vibrations"], 2);
    EXPECT_EQ(d["analytics"], nlohmann::json::array({"lvlfail_0"}));
    EXPECT_FALSE(d["prefs"].contains("level"));
}

TEST(Drive, AutopilotCommandLineSaysWonWithCrashesAndTime) {
    DataDir dir;
    auto r = run(dir, "", "--headless --level 12 --autopilot");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("level 12: won, crashes ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" s\n"), std::string::npos) << r.out;
}
