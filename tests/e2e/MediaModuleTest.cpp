// The program loads the window, GL and sound libraries only when it draws: headless runs
// start without them, and the first screenshot brings in the media module.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Run.h"

using e2e::DataDir;

namespace {

struct Loaded {
    int exitCode = -1;
    std::string err;
    std::set<std::string> libraries;  // every shared object the dynamic loader initialised
};

// Runs tightspot with `args` under the loader's trace of the files it opens.
Loaded loadedBy(const DataDir& dir, const std::string& args) {
    auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
    std::string cmd = "env LD_DEBUG=files SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(TIGHTSPOT_BIN) +
                      " " + args + " --data-dir '" + dir.path().string() + "' >'" + out.string() + "' 2>'" +
                      err.string() + "'";
    int status = std::system(cmd.c_str());
    Loaded l;
    l.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    l.err = e2e::readFile(err);
    static const std::regex init("calling init: (\\S+)");
    for (std::sregex_iterator it(l.err.begin(), l.err.end(), init), end; it != end; ++it)
        l.libraries.insert((*it)[1].str());
    return l;
}

const std::regex kMedia("SDL|libGL|EGL|epoxy|X11|xcb|wayland|asound|pulse|drm|gbm|tightspot-media");

std::string named(const std::set<std::string>& libs, bool media) {
    std::string s;
    for (const auto& l : libs)
        if (std::regex_search(l, kMedia) == media) s += "\n  " + l;
    return s;
}

}  // namespace

TEST(MediaModule, HeadlessRunsLoadNoMediaLibrary) {
    DataDir dir;
    std::ofstream(dir.path() / "keys.txt") << "key Up down\nwait 0.1\nkey Up up\nkey Escape down\nkey Escape up\n"
                                           "pad axis righttrigger 1\nwait 0.1\npad button a down\npad unplug\nwait 0.1\n";
    const std::string runs[] = {"--headless --frames 1",
                                "--headless --script '" + (dir.path() / "keys.txt").string() + "'",
                                "--headless --level 1 --seconds 2"};
    for (const std::string& args : runs) {
        Loaded l = loadedBy(dir, args);
        ASSERT_EQ(l.exitCode, 0) << args << "\n" << l.err.substr(0, 2000);
        EXPECT_NE(named(l.libraries, false).find("libc.so"), std::string::npos) << "the loader's trace changed:" << l.err.substr(0, 2000);
        EXPECT_EQ(named(l.libraries, true), "") << args;
    }
}

TEST(MediaModule, AScreenshotBringsInTheMediaModule) {
    DataDir dir;
    auto shot = dir.path() / "shot.png";
    std::ofstream(dir.path() / "shot.txt") << "screen 64 48\nscreenshot \"" << shot.string() << "\"\n";
    Loaded l = loadedBy(dir, "--headless --script '" + (dir.path() / "shot.txt").string() + "'");
    ASSERT_EQ(l.err.find("media module"), std::string::npos) << l.err.substr(0, 2000);
    if (l.exitCode != 0 && l.err.find("cannot take a screenshot") != std::string::npos)
        GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(l.exitCode, 0) << l.err.substr(0, 2000);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_NE(named(l.libraries, true).find("tightspot-media.so"), std::string::npos) << named(l.libraries, true);
}

// A copy of the program with no media module beside it: a window run says what is missing
// and ends with its own code, not the one of a machine without a display; headless runs go
// on, and a screenshot line fails as a script error naming the module.
TEST(MediaModule, AMissingModuleIsSaidAndEndsWithItsOwnCode) {
    DataDir dir;
    const auto program = dir.path() / "bin" / "tightspot";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(TIGHTSPOT_BIN, program);
    // The game's data as the build folder has it, found above the copy as above the program.
    for (auto at = std::filesystem::path(TIGHTSPOT_BIN).parent_path(); !at.empty() && at != at.parent_path();
         at = at.parent_path())
        if (std::filesystem::exists(at / "share" / "tightspot" / "config" / "game.json")) {
            std::filesystem::create_directories(dir.path() / "share");
            std::filesystem::create_directory_symlink(at / "share" / "tightspot", dir.path() / "share" / "tightspot");
            break;
        }
    auto runCopy = [&](const std::string& args) {
        auto out = dir.path() / "out.txt", err = dir.path() / "err.txt";
        std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + program.string() + "' " + args +
                          " --data-dir '" + (dir.path() / "d").string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        int status = std::system(cmd.c_str());
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, e2e::readFile(err));
    };
    const auto window = runCopy("--frames 1");
    EXPECT_EQ(window.first, 5) << window.second;
    EXPECT_NE(window.second.find("tightspot: cannot load the media module " + (dir.path() / "lib" / "tightspot" /
                                                                             "tightspot-media.so").string()),
              std::string::npos)
        << window.second;
    EXPECT_NE(window.second.find("reinstall the game, or run --headless"), std::string::npos) << window.second;

    EXPECT_EQ(runCopy("--headless --frames 1").first, 0);
    std::ofstream(dir.path() / "shot.txt") << "frames 1\nscreenshot \"" << (dir.path() / "shot.png").string() << "\"\n";
    const auto shot = runCopy("--headless --script '" + (dir.path() / "shot.txt").string() + "'");
    EXPECT_EQ(shot.first, 2);
    EXPECT_NE(shot.second.find("shot.txt:2: cannot take a screenshot: cannot load the media module"), std::string::npos)
        << shot.second;
}
