// The ad cards at the screen shapes of phones, tablets and a tall window: a full-screen ad
// covers the whole screen, banners included, with its close control on the screen and
// answering a tap; the banners never lie over a button of the screen below them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Layout.h"
#include "Run.h"

// A namespace of its own: the test programs are compiled as one source.
namespace adlayout {

using e2e::DataDir;
using e2e::run;

using e2e::Box;
using e2e::Shape;
using e2e::boxOf;
using e2e::inside;
using e2e::overlap;
using e2e::screenLine;

constexpr Shape kWide[] = {{1440, 1080, "4:3"}, {1920, 1200, "16:10"}, {1920, 1080, "16:9"}, {2560, 1080, "21:9"}};
constexpr Shape kEvery[] = {{1440, 1080, "4:3"},  {1920, 1200, "16:10"}, {1920, 1080, "16:9"},
                            {2560, 1080, "21:9"}, {1080, 1920, "9:16"}};

bool under(const std::string& path, const std::string& root) { return path == root || path.rfind(root + "/", 0) == 0; }

// Boot, consent, and the menu with its banner up.
constexpr const char* kToMenu = "wait 6.1\npress OnAgreeButton\nwait 6.1\nframes 1\nwait 2\n";

// The full-screen card showing in `d`: its backdrop is the whole canvas and opaque, all
// of it lies on the screen, and its close control is up, on the card, under nothing.
// Returns the close control's middle.
std::array<double, 2> checkFullScreen(const nlohmann::json& d) {
    const Box screen{0, 0, d["canvas"][0], d["canvas"][1]};
    const auto& objs = d["objects"];
    if (!objs.contains("AdFullScreen/AdClose")) {
        ADD_FAILURE() << "no full-screen ad shows";
        return {0, 0};
    }
    const auto& root = objs["AdFullScreen"];
    EXPECT_TRUE(inside(screen, boxOf(root))) << "the backdrop leaves part of the screen uncovered";
    EXPECT_EQ(root["colour"][3], 1.0) << "the backdrop lets what lies below show through";
    const auto& close = objs["AdFullScreen/AdClose"];
    EXPECT_TRUE(close["active"].get<bool>());
    const Box c = boxOf(close), card = boxOf(objs["AdFullScreen/AdCard"]);
    EXPECT_TRUE(inside(c, card)) << "the close control leaves the card";
    for (auto& [path, e] : objs.items()) {
        if (!under(path, "AdFullScreen") || !e.contains("rect") || !e["active"].get<bool>()) continue;
        EXPECT_TRUE(inside(boxOf(e), screen)) << path << " leaves the screen";
        if (path == "AdFullScreen" || path == "AdFullScreen/AdCard" || under(path, "AdFullScreen/AdClose")) continue;
        EXPECT_FALSE(overlap(boxOf(e), c)) << path << " lies over the close control";
    }
    return {c[0] + c[2] / 2, c[1] + c[3] / 2};
}

// Every button of the screen below that a shown banner covers, as "button under banner".
std::vector<std::string> coveredButtons(const nlohmann::json& d, int wantBanners) {
    std::vector<std::pair<std::string, Box>> banners;
    for (const char* b : {"AdBanners/AdBanner", "AdBanners/AdRect"})
        if (d["objects"].contains(b) && d["objects"][b]["active"].get<bool>()) banners.push_back({b, boxOf(d["objects"][b])});
    EXPECT_EQ(int(banners.size()), wantBanners) << "banners shown";
    std::vector<std::string> out;
    int buttons = 0;
    for (auto& [path, e] : d["objects"].items()) {
        if (!e.contains("interactable") || !e.contains("rect") || !e["active"].get<bool>() || e.value("hidden", false) ||
            path.rfind("Ad", 0) == 0)
            continue;
        ++buttons;
        for (auto& [name, box] : banners)
            if (overlap(boxOf(e), box)) out.push_back(path + " under " + name);
    }
    EXPECT_GE(buttons, 2) << "no screen with buttons below the banners";
    return out;
}

// A script in which "@CLOSE" marks a full-screen ad to close: by `ad close` after a dump
// of it, or by a finger's tap at `taps` (in order) followed by a dump.
std::string closing(const std::string& script, const std::vector<std::array<double, 2>>* taps) {
    std::string out;
    size_t from = 0, at, n = 0;
    while ((at = script.find("@CLOSE\n", from)) != std::string::npos) {
        out += script.substr(from, at - from);
        if (!taps) {
            out += "dump\nad close\n";
        } else {
            const auto& p = taps->at(n++);
            out += "touch down 1 " + std::to_string(p[0]) + " " + std::to_string(p[1]) +
                   "\nframes 1\ntouch up 1\nframes 2\ndump\n";
        }
        from = at + 7;
    }
    return out + script.substr(from);
}

// Runs `script` at shape `s` twice: with the ads closed by script, checking each card and
// collecting the dumps, then with each card closed by a tap on its close control.
std::vector<nlohmann::json> runClosingByTap(const Shape& s, const std::string& script, size_t cards) {
    DataDir first, second;
    auto r = run(first, screenLine(s) + closing(script, nullptr));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::array<double, 2>> taps;
    std::vector<nlohmann::json> rest;
    for (const auto& d : r.dumps) {
        if (d["objects"].contains("AdFullScreen")) taps.push_back(checkFullScreen(d));
        else rest.push_back(d);
    }
    EXPECT_EQ(taps.size(), cards) << "full-screen ads met";
    if (taps.size() != cards) return rest;
    auto t = run(second, screenLine(s) + closing(script, &taps));
    EXPECT_EQ(t.exitCode, 0) << t.err;
    EXPECT_EQ(t.dumps.size(), cards + rest.size());
    for (size_t i = 0; i < cards && i < t.dumps.size(); ++i)
        EXPECT_FALSE(t.dumps[i]["objects"].contains("AdFullScreen")) << "card " << i << " stays after a tap on its close";
    return rest;
}

// The menu's ads: the rewarded video, the splash interstitial over the garage, the exit
// interstitial over the quit question with both banners up.
TEST(AdLayout, MenuFullScreenAdsCoverTheScreenAndCloseOnATapAtEveryShape) {
    for (const Shape& s : kEvery) {
        SCOPED_TRACE(s.name);
        runClosingByTap(s, std::string(kToMenu) + R"(
press showWatchToVideoAd
wait 5.5
@CLOSE
wait 1
press OnclickPlay
frames 1
@CLOSE
wait 1
key Escape down
key Escape up
frames 1
key Escape down
key Escape up
wait 1
@CLOSE
)", 3);
    }
}

// The driving scene's interstitials (pause, won, lost) with both banners up.
TEST(AdLayout, DrivingFullScreenAdsCoverTheScreenAndCloseOnATapAtEveryShape) {
    for (const Shape& s : kEvery) {
        SCOPED_TRACE(s.name);
        runClosingByTap(s, std::string(kToMenu) + R"(
level 3
load 2
frames 1
wait 3
call GameManager.OnClickPause
frames 1
@CLOSE
wait 1
call GameManager.OnClickResume
wait 1
call GameManager.showlevelComplete
frames 1
@CLOSE
)", 2);
    }
}

// The standard banner (top right) over every screen of the menu, with the medium rectangle
// (bottom right) under the quit question.
TEST(AdLayout, BannersCoverNoButtonOfTheMenuScreens) {
    for (const Shape& s : kWide) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + kToMenu + R"(
dump
press OnClickSetting
frames 2
dump
press SettingPanel/ShowMenu
frames 1
press OnclickPlay
frames 1
ad close
wait 1
dump
press StorePanel/Buy
frames 2
dump
key Escape down
key Escape up
frames 1
key Escape down
key Escape up
wait 1
ad close
wait 1
dump
)");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 5u);
        const char* screens[] = {"MenuPanel", "SettingPanel", "StorePanel", "LevelSelectionPanel", "QuitPanel"};
        for (size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(screens[i]);
            EXPECT_TRUE(r.dumps[i]["objects"][std::string("Canvas/") + screens[i]]["active"].get<bool>());
            EXPECT_EQ(coveredButtons(r.dumps[i], i == 4 ? 2 : 1), std::vector<std::string>{});
        }
    }
}

// The menu's loading screen, which the medium rectangle shows over while a level loads:
// nothing of it lies under either banner.
TEST(AdLayout, BannersCoverNothingOfTheLoadingScreen) {
    for (const Shape& s : kWide) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + kToMenu +
                              "press OnclickPlay\nframes 1\nad close\nwait 1\npress StorePanel/Buy\nframes 2\n"
                              "press levels0\nframes 1\nad close\nwait 0.5\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& objs = r.dumps.at(0)["objects"];
        ASSERT_TRUE(objs["Canvas/LoadingPanel"]["active"].get<bool>());
        int parts = 0;
        for (const char* b : {"AdBanners/AdBanner", "AdBanners/AdRect"}) {
            ASSERT_TRUE(objs[b]["active"].get<bool>()) << b << " is not up";
            for (auto& [path, e] : objs.items()) {
                if (path.rfind("Canvas/LoadingPanel/", 0) != 0 || !e.contains("rect") || !e["active"].get<bool>()) continue;
                ++parts;
                EXPECT_FALSE(overlap(boxOf(e), boxOf(objs[b]))) << path << " is under " << b;
            }
        }
        EXPECT_GE(parts, 6);
    }
}

// The standard banner over the driving controls; both banners over the pause, won and
// lost cards.
TEST(AdLayout, BannersCoverNoButtonOfTheDrivingScreens) {
    for (const Shape& s : kEvery) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + kToMenu + R"(
level 3
load 2
frames 1
wait 3
dump
call GameManager.OnClickPause
frames 1
ad close
wait 1
dump
call GameManager.OnClickResume
wait 1
call GameManager.showlevelComplete
frames 1
ad close
wait 1
dump
call GameManager.OnClickRestart
wait 4
call GameManager.showLevelFailed
frames 1
ad close
wait 1
dump
)");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 4u);
        const char* screens[] = {"GamePlayPanel", "PausePanel", "levelCompletePanel", "levelFailedPanel"};
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(screens[i]);
            EXPECT_TRUE(r.dumps[i]["objects"][std::string("Canvas/") + screens[i]]["active"].get<bool>());
            EXPECT_EQ(coveredButtons(r.dumps[i], i == 0 ? 1 : 2), std::vector<std::string>{});
        }
    }
}

}  // namespace adlayout
