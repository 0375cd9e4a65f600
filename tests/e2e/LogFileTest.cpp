// Development builds keep the engine log in DATA/logs, the last three runs of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "Run.h"

using e2e::DataDir;
using e2e::run;

TEST(LogFile, DevelopmentBuildsKeepTheLastThreeRunsLogs) {
    DataDir dir;
    auto logs = dir.path() / "logs";
    ASSERT_EQ(run(dir, "", "--headless --frames 1").exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(logs)) << "a release build wrote a log file";

    // A damaged store is the one thing each of these runs logs, as a warning.
    for (int n = 1; n <= 4; ++n) {
        std::ofstream(dir.path() / "prefs.sqlite") << "run " << n << " damaged this store";
        auto r = run(dir, "", "--headless --frames 1 --dev-build");
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // Each run set a damaged file aside under a name of its own, oldest first by name.
    std::vector<std::string> aside;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("prefs.sqlite.damaged", 0) == 0) aside.push_back(e.path().string());
    std::sort(aside.begin(), aside.end());
    ASSERT_EQ(aside.size(), 4u);
    struct Case { const char* file; size_t run; } cases[] = {
        {"tightspot.log", 3}, {"tightspot.1.log", 2}, {"tightspot.2.log", 1}};
    for (auto& c : cases) {
        std::string text = e2e::readFile(logs / c.file);
        EXPECT_NE(text.find("[warning] preference store"), std::string::npos) << c.file << ": " << text;
        EXPECT_NE(text.find(aside[c.run] + " "), std::string::npos) << c.file << ": " << text;
        EXPECT_EQ(text.find(aside[0] + " "), std::string::npos) << c.file << " still has the first run";
    }
    EXPECT_FALSE(std::filesystem::exists(logs / "tightspot.3.log"));
}
