// Ads in whole runs of the program: from the menu to a won level, rewarded videos, the
// device and ad switches of scripts and the command line, and their bad values.
#include <gtest/gtest.h>

#include "Run.h"

using e2e::DataDir;
using e2e::run;

namespace {

// Boot, consent, and the menu with its banner up.
constexpr const char* kToMenu = R"(
wait 6.1
press OnAgreeButton
wait 6.1
frames 1
wait 2
)";

}  // namespace

// The script dumps four times, and each block below reads one dump: the menu, the store opening,
// the level being chosen and the win. The win comes from calling GameManager.showlevelComplete
// directly, so no driving decides the result.
TEST(AdsRun, MenuToWonLevelMeetsBannersInterstitialsAndSendsTheWin) {
    DataDir dir;
    auto r = run(dir, std::string(kToMenu) + R"(
dump
press OnclickPlay
frames 1
dump
ad close
wait 1.5
press StorePanel/Buy
press levels0
frames 1
dump
ad close
wait 2.2
frames 2
wait 2.5
call GameManager.showlevelComplete
frames 1
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // This stops the test at once, since the indexing below has no bounds check and would read
    // past the end if a dump were missing.
    ASSERT_EQ(r.dumps.size(), 4u);
    auto& menu = r.dumps[0]["adState"];
    EXPECT_EQ(menu["primary"], "ready");
    EXPECT_EQ(menu["banner"]["shown"], true);
    EXPECT_EQ(menu["banner"]["position"], "TopRight");
    EXPECT_EQ(menu["banner"]["unit"], "tightspot-banner-01");  // a release build: the configured ids
    EXPECT_EQ(menu["rect"]["shown"], false);
    EXPECT_EQ(menu["textureLimit"], 1);  // headless: 3072 MB
    EXPECT_EQ(menu["secondary"]["initialised"], true);
    EXPECT_EQ(menu["secondary"]["testMode"], false);
    EXPECT_EQ(r.dumps[0]["log"], nlohmann::json::array());

    // The splash interstitial as the store opens, then one as a level is chosen.
    auto& splash = r.dumps[1]["adState"];
    EXPECT_EQ(splash["interstitial"]["showing"], true);
    EXPECT_EQ(splash["interstitial"]["unit"], "tightspot-interstitial-01");
    auto& chosen = r.dumps[2]["adState"];
    EXPECT_EQ(chosen["interstitial"]["showing"], true);
    // A different unit from the splash, so this cannot be the first card still up; the script
    // closed that one in between.
    EXPECT_EQ(chosen["interstitial"]["unit"], "tightspot-interstitial-02");
    EXPECT_EQ(chosen["rect"]["shown"], true);

    auto& won = r.dumps[3];
    EXPECT_EQ(won["scene"], 2);
    EXPECT_EQ(won["adState"]["interstitialCount"], 1);
    EXPECT_EQ(won["adState"]["interstitial"]["unit"], "tightspot-interstitial-02");
    EXPECT_EQ(won["adState"]["interstitial"]["showing"], true);
    EXPECT_EQ(won["adState"]["rect"]["shown"], true);
    EXPECT_EQ(won["adState"]["banner"]["shown"], true);  // it stays across scenes
    // Compared as a whole array, so a win sent twice or any other event beside it fails too. The
    // events count levels from zero: level 1 sends lvlwin_0.
    EXPECT_EQ(won["analyticsService"]["received"], nlohmann::json::array({"lvlwin_0"}));
    EXPECT_EQ(won["analyticsService"]["dependencyStatus"], "available");
    EXPECT_EQ(won["analyticsService"]["collection"], true);
    std::string file = e2e::readFile(dir.path() / "analytics.jsonl");
    // The match has no space after the colon, so it also holds the file to compact JSON.
    EXPECT_NE(file.find("\"event\":\"lvlwin_0\""), std::string::npos) << file;
}

TEST(AdsRun, RewardedVideoFromTheMenuPaysWhenCompleted) {
    DataDir dir;
    auto r = run(dir, std::string(kToMenu) + R"(
dump
press showWatchToVideoAd
wait 1
dump
press OnclickPlay
ad complete
wait 1
dump
)",
                 "--headless --dev-build");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    // The starting cash is read from the run, so only the difference of 250 counts below, whatever
    // amount a new player gets.
    int before = r.dumps[0]["prefs"]["TotalCash"];
    EXPECT_EQ(r.dumps[1]["adState"]["secondary"]["showing"], "rewardedVideo");
    EXPECT_EQ(r.dumps[1]["adState"]["secondary"]["testMode"], true);
    EXPECT_EQ(r.dumps[2]["prefs"]["TotalCash"], before + 250);
    EXPECT_EQ(r.dumps[2]["prefs"]["Reward"], "cash");
    // Null means that no card is up: completing the video has to take it down as well as pay.
    EXPECT_EQ(r.dumps[2]["adState"]["secondary"]["showing"], nullptr);
    bool paid = false;
    for (auto& l : r.dumps[2]["log"]) paid = paid || l["text"] == "RewardedAd Reward received";
    EXPECT_TRUE(paid);
}

// Each row is a fresh run dumped after 4 seconds, with no consent pressed, so it shows the ad
// state that starting up alone reaches.
TEST(AdsRun, DeviceFactsAndAdSwitchesFromScriptsAndTheCommandLine) {
    struct Case {
        const char* args;
        const char* script;
        const char* primary;
        // Grows as memory shrinks: 1 at the default 3072 MB, 2 at 1200 and 3 at 1000.
        int textureLimit;
        // Kept apart from primary because the network can be ready and still have no banner, as in
        // the rows with a fill of 0.
        bool bannerLoaded;
    } cases[] = {
        {"--headless", "", "ready", 1, true},
        {"--headless --memory-mb 1000", "", "not started", 3, false},
        {"--headless --offline", "", "not started", 1, false},
        {"--headless --ad-fill 0", "", "ready", 1, false},
        {"--headless --ad-fail init-throws", "", "failed", 1, false},
        {"--headless", "device ad-fill 0\n", "ready", 1, false},
        {"--headless", "device memory-mb 1200\n", "ready", 2, true},  // the tiers count at the manager's start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " / " + c.script);
        DataDir dir;
        auto r = run(dir, std::string(c.script) + "wait 4\ndump\n", c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u);
        auto& a = r.dumps[0]["adState"];
        EXPECT_EQ(a["primary"], c.primary);
        EXPECT_EQ(a["textureLimit"], c.textureLimit);
        EXPECT_EQ(a["pixelLightCount"], 0);
        EXPECT_EQ(a["banner"]["loaded"], c.bannerLoaded);
    }
}

TEST(AdsRun, AdCommandsWithoutTheRightCardAndBadDeviceLinesStopTheScript) {
    struct Case {
        const char* script;
        // Only a part of the error text, so a row may stop early, as "F must be" does. The number
        // after script.txt is the script line at fault, counted from 1.
        const char* says;
    } cases[] = {
        {"frames 1\nad skip\n", "script.txt:2: no ad is showing"},
        {"frames 1\nad dance\n", "script.txt:2: usage: ad close | ad skip | ad complete"},
        {"wait 3\ncall AllAdsSettings.ShowInterstitialAd2\nad complete\n",
         "script.txt:3: an interstitial cannot be completed; close or skip it"},
        {"device ad-fill 2\n", "script.txt:1: F must be"},
        {"device ad-length 0\n", "script.txt:1: S must be more than 0, not 0"},
        {"device ad-fail show,boom\n", "script.txt:1: unknown fault 'boom'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DataDir dir;
        auto r = run(dir, c.script);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The close control of a rewarded video appears after its countdown.
    DataDir dir;
    // One frame after the press the countdown is still running, so the close is refused. The text
    // looked for ends before the time left, which keeps that figure out of the test.
    auto r = run(dir, std::string(kToMenu) + "press showWatchToVideoAd\nframes 1\nad close\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("the close control of the video appears in"), std::string::npos) << r.err;
}
