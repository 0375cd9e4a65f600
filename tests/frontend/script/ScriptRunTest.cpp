// The real program on the front end's script: a fresh install to level 2 open.
#include <gtest/gtest.h>

#include "tests/e2e/Run.h"

namespace {

// Runs the whole program on a stored script in a new data directory, then reads the single state
// dump it leaves. Level indices start at 0, so with stored progress 1 the object levels1 is open
// and labelled 2, while levels2 stays closed and blank. The dump must also hold one accepted link
// and a last bridge call that starts an activity.
TEST(FrontendScript, FreshInstallToLevelTwoOpen) {
    e2e::DataDir dir;
    auto r = e2e::run(dir, e2e::readFile(FRONTEND_SCRIPTS "/fresh_install_to_level2.txt"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    const auto& d = r.dumps[0];
    EXPECT_EQ(d["scene"], 1);
    EXPECT_EQ(d["prefs"]["privacy"], 1);
    EXPECT_EQ(d["prefs"]["level"], 1);
    EXPECT_EQ(d["prefs"]["PlayerLock0"], 1);
    EXPECT_EQ(d["globals"]["LevelSelection.Level_No"], 1);
    EXPECT_EQ(e2e::objectIn(d, "levels1")["interactable"], true);
    EXPECT_EQ(e2e::objectIn(d, "levels1/Text")["text"], "2");
    EXPECT_EQ(e2e::objectIn(d, "levels2")["interactable"], false);
    EXPECT_EQ(e2e::objectIn(d, "levels2/Text")["text"], "");
    EXPECT_EQ(e2e::objectIn(d, "LevelSelectionPanel")["active"], true);
    ASSERT_EQ(d["urls"].size(), 1u);
    EXPECT_EQ(d["urls"][0]["refused"], false);
    ASSERT_FALSE(d["bridge"].empty());
    EXPECT_NE(d["bridge"].back().get<std::string>().find("startActivity"), std::string::npos);
}

}  // namespace
