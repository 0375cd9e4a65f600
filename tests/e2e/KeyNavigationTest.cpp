// The whole game by keyboard: from the boot screen to a won level with nothing but keys,
// the focus ring moving through every screen on the way and Esc going back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Run.h"

using e2e::DataDir;
using e2e::objectIn;
using e2e::run;

namespace {

// A key tapped: down, up, and a frame for the focus to take it.
std::string tap(const std::string& key) { return "key " + key + " down\nkey " + key + " up\nframes 1\n"; }

bool shown(const nlohmann::json& dump, const char* path) { return objectIn(dump, path)["active"] == true; }

}  // namespace

TEST(KeyNavigation, FromBootToAWonLevelWithKeysAlone) {
    DataDir dir;
    // No ad card interrupts: the ad networks fail every show.
    const std::string script =
        "wait 7\n" + tap("Down") + "dump\n"                 // 0: the ring comes up on Accept
        + tap("Left") + "dump\n"                            // 1: Close, left of it
        + tap("Right") + tap("Return") + "wait 8\ndump\n"  // 2: accepted: the menu, on Play
        + tap("Down") + "dump\n"                            // 3: the garage button below
        + tap("Up") + tap("Escape") + "dump\n"              // 4: back on the menu asks to quit
        + tap("Escape") + "dump\n"                          // 5: back closes the question
        + tap("Return") + "dump\n"                          // 6: Play: the garage, on its Play
        + tap("Return") + "dump\n"                          // 7: the level list, on level 1
        + tap("Return") + "wait 6\n"                        // the level loads
        + tap("Escape") + "dump\n"                          // 8: Esc pauses, the ring on Resume
        + tap("Escape") + "dump\n"                          // 9: Esc resumes
        + "key Up down\nwait 5\nkey Up up\nwait 4\ndump\n"  // 10: driven into the bay
        + tap("Escape") + "dump\n";                         // 11: Esc over the won panel
    auto r = run(dir, script, "--headless --ad-fail show");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 12u) << r.out;
    const auto& d = r.dumps;

    EXPECT_EQ(d[0]["focus"], "Canvas/PrivacyPanel/OnAgreeButton");
    EXPECT_EQ(d[1]["focus"], "Canvas/PrivacyPanel/OnCloseButton");
    EXPECT_EQ(d[2]["scene"], 1);
    EXPECT_EQ(d[2]["prefs"]["privacy"], 1) << "Accept was pressed";
    EXPECT_EQ(d[2]["focus"], "Canvas/MenuPanel/OnclickPlay");
    EXPECT_EQ(d[3]["focus"], "Canvas/MenuPanel/OnclickStore");
    EXPECT_TRUE(shown(d[4], "QuitPanel"));
    EXPECT_EQ(d[4]["focus"], "Canvas/QuitPanel/OnClickNO") << "a dialog starts on its safe answer";
    EXPECT_FALSE(shown(d[5], "QuitPanel"));
    EXPECT_TRUE(shown(d[5], "MenuPanel"));
    EXPECT_EQ(d[5]["focus"], "Canvas/MenuPanel/OnclickPlay");
    EXPECT_EQ(d[6]["focus"], "Canvas/StorePanel/playbutn");
    EXPECT_EQ(d[7]["focus"], "Canvas/LevelSelectionPanel/LevelList/Content/levels0");

    EXPECT_EQ(d[8]["scene"], 2);
    EXPECT_TRUE(shown(d[8], "PausePanel"));
    EXPECT_EQ(d[8]["timeScale"], 0);
    EXPECT_EQ(d[8]["focus"], "Canvas/PausePanel/OnClickResume");
    EXPECT_FALSE(shown(d[9], "PausePanel"));
    EXPECT_EQ(d[9]["timeScale"], 1);
    EXPECT_TRUE(d[9]["focus"].is_null()) << "while driving the arrows drive";

    EXPECT_TRUE(shown(d[10], "levelCompletePanel"));
    EXPECT_GE(d[10]["run"]["rating"], 1);
    EXPECT_EQ(d[10]["prefs"]["level"], 1);
    EXPECT_EQ(d[10]["focus"], "Canvas/levelCompletePanel/OnClickNext");
    EXPECT_TRUE(shown(d[11], "levelCompletePanel")) << "Esc does nothing over the won panel";
    EXPECT_EQ(d[11]["timeScale"], d[10]["timeScale"]);
}

TEST(KeyNavigation, AFullScreenAdTakesTheKeysWhileItShows) {
    DataDir dir;
    const std::string script = "level 1\nload 2\nwait 3\n"
                               "call AllAdsSettings.ShowInterstitialAd2\nframes 2\n"
                               "key Up down\nwait 2\ndump\n"  // 0: the gas held under the card
                               "ad close\nwait 1\ndump\n"      // 1: the card gone, the held key drives
                               "key Up up\n" +
                               tap("Escape") + "dump\n"        // 2: paused, the interstitial over the pause
                               + tap("Escape") + "dump\n"      // 3: a second Esc under the card
                               + tap("Return") + "dump\n";     // 4: Enter closes the card
    auto r = run(dir, script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 5u) << r.out;
    const auto& d = r.dumps;
    ASSERT_TRUE(d[0]["adState"]["interstitial"]["showing"]);
    EXPECT_LT(std::abs(d[0]["vehicle"]["speed"].get<double>()), 0.1) << "no gas under the card";
    EXPECT_EQ(d[0]["focus"], "AdFullScreen/AdClose") << "the arrows work the card";
    EXPECT_FALSE(d[1]["adState"]["interstitial"]["showing"]);
    EXPECT_GT(d[1]["vehicle"]["speed"].get<double>(), 3);

    ASSERT_TRUE(d[2]["adState"]["interstitial"]["showing"]);
    EXPECT_TRUE(shown(d[2], "PausePanel"));
    EXPECT_TRUE(shown(d[3], "PausePanel")) << "Esc under the card resumed the game";
    EXPECT_EQ(d[3]["timeScale"], 0);
    EXPECT_FALSE(d[4]["adState"]["interstitial"]["showing"]);
    EXPECT_TRUE(shown(d[4], "PausePanel"));
    EXPECT_EQ(d[4]["focus"], "Canvas/PausePanel/OnClickResume");
}

TEST(KeyNavigation, AKeyReboundInTheSettingsDrivesInTheNextRun) {
    DataDir dir;
    const std::string menu = "load 1\nwait 2\npress OnClickSetting\nframes 1\npress OnClickKeys\nframes 1\n" +
                             tap("Down") + tap("Return") + "dump\n"  // 0: waiting for the gas key
                             + tap("X") + "dump\n"                   // 1: X is the gas
                             + tap("Escape") + "dump\n";             // 2: back closes the list
    auto r = run(dir, menu, "--headless --ad-fail show");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    EXPECT_EQ(r.dumps[0]["focus"], "Canvas/SettingPanel/KeysPanel/Rebind0");
    EXPECT_EQ(objectIn(r.dumps[0], "KeysPanel/Rebind0/Text")["text"], "Press a key");
    EXPECT_FALSE(r.dumps[0]["prefs"].contains("bind_gas"));
    EXPECT_EQ(r.dumps[1]["prefs"]["bind_gas"], "X");
    EXPECT_EQ(objectIn(r.dumps[1], "KeysPanel/Rebind0/Text")["text"], "X");
    EXPECT_FALSE(shown(r.dumps[2], "KeysPanel"));
    EXPECT_TRUE(shown(r.dumps[2], "SettingPanel"));

    const std::string drive = "wait 3\nkey Up down\nwait 2\ndump\nkey Up up\nkey X down\nwait 2\ndump\n";
    r = run(dir, drive, "--headless --level 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u) << r.out;
    EXPECT_LT(std::abs(r.dumps[0]["vehicle"]["speed"].get<double>()), 0.1) << "Up is no gas any more";
    EXPECT_GT(r.dumps[1]["vehicle"]["speed"].get<double>(), 3);
}

// A pad row steps its action through the pad buttons; a button another action had is
// swapped to it, and the next run's pad follows. Reset brings the defaults back.
TEST(KeyNavigation, APadButtonReboundInTheSettingsWorksInTheNextRun) {
    DataDir dir;
    auto r = run(dir,
                 "load 1\nwait 2\npress OnClickSetting\nframes 1\npress OnClickKeys\nframes 1\ndump\n"  // 0
                 "press RebindPad2\nframes 1\ndump\n"                                                 // 1: gear on back
                 "press RebindPad2\nframes 1\ndump\n",                                                // 2: gear on start
                 "--headless --ad-fail show");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    EXPECT_EQ(objectIn(r.dumps[0], "KeysPanel/RebindPad2/Text")["text"], "y");
    EXPECT_FALSE(r.dumps[0]["prefs"].contains("padbind_gear")) << "nothing changed, nothing written";
    EXPECT_EQ(r.dumps[1]["prefs"]["padbind_gear"], "back");
    EXPECT_FALSE(r.dumps[1]["prefs"].contains("padbind_pause"));
    EXPECT_EQ(r.dumps[2]["prefs"]["padbind_gear"], "start");
    EXPECT_EQ(r.dumps[2]["prefs"]["padbind_pause"], "back") << "pause takes gear's old button";
    EXPECT_EQ(objectIn(r.dumps[2], "KeysPanel/RebindPad1/Text")["text"], "back");

    r = run(dir,
            "wait 3\npad button start down\nframes 1\npad button start up\nframes 2\ndump\n"  // 0: start moved the gear
            "pad button back down\nframes 1\npad button back up\nframes 2\ndump\n",          // 1: back paused
            "--headless --level 1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u) << r.out;
    EXPECT_EQ(r.dumps[0]["vehicle"]["gear"], "reverse");
    EXPECT_FALSE(shown(r.dumps[0], "PausePanel")) << "start no longer pauses";
    EXPECT_TRUE(shown(r.dumps[1], "PausePanel"));

    r = run(dir, "load 1\nwait 2\npress OnClickSetting\nframes 1\npress OnClickKeys\nframes 1\npress ResetKeys\nframes 1\ndump\n",
            "--headless --ad-fail show");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["prefs"]["padbind_gear"], "y");
    EXPECT_EQ(r.dumps.at(0)["prefs"]["padbind_pause"], "start");
    EXPECT_EQ(objectIn(r.dumps.at(0), "KeysPanel/RebindPad2/Text")["text"], "y");
}
