// Started without --headless where no window can be shown: what was asked for runs
// offscreen, and only with nothing asked does the demo play, on a store of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

#include "Run.h"

using e2e::DataDir;

namespace {

struct NoDisplay {
    DataDir dir;
    std::filesystem::path tmp = dir.path() / "tmp", home = dir.path() / "home";
    NoDisplay() {
        std::filesystem::create_directories(tmp);
        std::filesystem::create_directories(home);
    }
    // The player's own data folder, as the program would pick it.
    std::filesystem::path playerStore() const { return home / ".local/share/tightspot"; }
    e2e::Result run(const std::string& args, const std::string& env = "") const {
        auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_DATA_HOME SDL_VIDEODRIVER=offscreen "
                          "SDL_AUDIODRIVER=dummy TMPDIR='" + tmp.string() + "' HOME='" + home.string() + "' " + env + " " +
                          TIGHTSPOT_BIN + " " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        e2e::Result r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = e2e::readFile(out);
        r.err = e2e::readFile(err);
        r.dumps = e2e::parseDumps(r.out);
        return r;
    }
};

}  // namespace

TEST(NoDisplay, TheDemoPlaysInAFreshFolderItNamesOnAStoreOfItsOwn) {
    NoDisplay nd;
    std::filesystem::create_directories(nd.tmp / "tightspot-demo");  // the old shared folder is not used
    auto r = nd.run("");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("level 1: won"), std::string::npos) << r.out;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("screenshots in (\\S+tightspot-demo-\\w{6})\n"))) << r.err;
    const std::string first = m[1].str();
    std::filesystem::path folder = first;
    EXPECT_EQ(folder.parent_path(), nd.tmp);
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_TRUE(std::filesystem::exists(folder / "frame-000.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "final.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "prefs.sqlite"));
    EXPECT_TRUE(std::filesystem::is_empty(nd.tmp / "tightspot-demo"));
    EXPECT_FALSE(std::filesystem::exists(nd.playerStore())) << "the demo touched the player's store";

    // A second demo gets a folder of its own.
    r = nd.run("");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m2;
    ASSERT_TRUE(std::regex_search(r.err, m2, std::regex("screenshots in (\\S+tightspot-demo-\\w{6})\n"))) << r.err;
    EXPECT_NE(m2[1].str(), first);
}

TEST(NoDisplay, AScriptOrStatsRunOffscreenInsteadOfTheDemo) {
    NoDisplay nd;
    // Mesa keeps a small allocation of its own when a window's context is destroyed.
    const std::string window = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";
    std::ofstream(nd.dir.path() / "s.txt") << "set-int TotalCash 77\nframes 3\ndump\n";
    auto r = nd.run("--data-dir '" + (nd.dir.path() / "data").string() + "' --stats --script '" +
                    (nd.dir.path() / "s.txt").string() + "'", window);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    EXPECT_EQ(r.dumps[0]["prefs"]["TotalCash"], 77);
    EXPECT_NE(r.out.find("start to first frame"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("demo"), std::string::npos) << r.err;

    // A script's bad line in the window stops the run with its place and reason, as headless.
    std::ofstream(nd.dir.path() / "bad.txt") << "level 1\nload 2\nframes 3\nfly away\n";
    r = nd.run("--data-dir '" + (nd.dir.path() / "data").string() + "' --script '" +
                   (nd.dir.path() / "bad.txt").string() + "'",
               window);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("bad.txt:4: unknown command 'fly'"), std::string::npos) << r.err;

    r = nd.run("--data-dir '" + (nd.dir.path() / "data").string() + "' --stats --frames 5", window);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("frames 5,"), std::string::npos) << r.out;
    // --seconds ends a window's run too, after that much frame time (a few dozen frames here,
    // not the 600 a run without an end gets offscreen).
    r = nd.run("--data-dir '" + (nd.dir.path() / "data").string() + "' --stats --seconds 0.05", window + " timeout 60");
    ASSERT_EQ(r.exitCode, 0) << "a run that --seconds did not end is stopped by timeout (124)\n" << r.err;
    long frames = -1;
    ASSERT_EQ(std::sscanf(r.out.c_str() + std::min(r.out.find("frames "), r.out.size()), "frames %ld,", &frames), 1) << r.out;
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 600) << r.out;
    for (auto& e : std::filesystem::directory_iterator(nd.tmp))
        EXPECT_EQ(e.path().filename().string().find("tightspot-demo"), std::string::npos) << e.path();
}
