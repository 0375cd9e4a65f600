// Whole levels played through the program on the real physics.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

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
    // The run is timed and rated, and it is the level's first best.
    const auto& run = d["run"];
    const int rating = run["rating"];
    EXPECT_GE(rating, 1);
    EXPECT_LE(rating, 3);
    EXPECT_GT(run["time"].get<double>(), 5.0);
    EXPECT_LT(run["time"].get<double>(), 40.0);
    EXPECT_EQ(d["prefs"]["bestStars1"], rating);
    EXPECT_EQ(d["prefs"]["bestTime1"], int(std::lround(run["time"].get<double>() * 1000)));
    EXPECT_EQ(run["best"]["rating"], rating);
    EXPECT_EQ(run["replay"], nullptr);
}

// Snow falls only on the snow levels; the forest level hides it, a plain one has none.
TEST(Drive, SnowFallsOnSnowLevelsOnly) {
    DataDir dir;
    auto r = run(dir, "level 56\nload 2\nframes 2\ndump\nlevel 15\nload 2\nframes 2\ndump\nlevel 5\nload 2\nframes 2\ndump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    const auto& snow = e2e::objectIn(r.dumps[0], "EnvironmentManager/SnowFall");
    EXPECT_TRUE(snow["active"].get<bool>());
    EXPECT_EQ(snow["particles"], (nlohmann::json{{"count", 3000}, {"enabled", true}}));
    EXPECT_FALSE(e2e::objectIn(r.dumps[1], "EnvironmentManager/SnowFall")["active"].get<bool>());
    EXPECT_TRUE(e2e::objectIn(r.dumps[1], "EnvironmentManager/ForestEnvirementElements")["active"].get<bool>());
    for (auto it = r.dumps[2]["objects"].begin(); it != r.dumps[2]["objects"].end(); ++it)
        EXPECT_EQ(it.key().find("EnvironmentManager"), std::string::npos) << it.key();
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
    EXPECT_EQ(d["run"]["rating"], 0);
    EXPECT_EQ(d["run"]["best"], nullptr);
    EXPECT_FALSE(d["prefs"].contains("bestTime1"));
    for (auto& [path, e] : d["objects"].items())
        if (path.size() >= 10 && path.compare(path.size() - 10, 10, "LostReason") == 0) {
            EXPECT_EQ(e["text"], "Crash allowance used up");
        }
}

TEST(Drive, AutopilotCommandLineSaysWonWithCrashesAndTime) {
    DataDir dir;
    auto r = run(dir, "", "--headless --level 12 --autopilot");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("level 12: won, crashes ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(" s\n"), std::string::npos) << r.out;
}

// The built-in driver plays with fingers on the on-screen controls and writes them down;
// the touches alone then win the level again in a fresh run, with no driver at all.
class TouchOnly : public ::testing::TestWithParam<int> {};

TEST_P(TouchOnly, ARecordedTouchScriptWinsTheLevelByItself) {
    const int level = GetParam();
    const std::string start = "level " + std::to_string(level) + "\nload 2\nframes 1\nwait 2.5\n";
    DataDir dir;
    const auto touches = dir.path() / "touches.txt";
    auto played = run(dir, start + "autopilot touch \"" + touches.string() + "\"\nwait 150\ndump\n");
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_TRUE(active(played.dumps.at(0), "levelCompletePanel")) << "the driver did not win by touch";

    std::string script = e2e::readFile(touches);
    int downs = 0, lines = 0;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line); ++lines) {
        ASSERT_TRUE(line.rfind("touch ", 0) == 0 || line.rfind("frames ", 0) == 0 || line.rfind("#", 0) == 0)
            << "not a touch-only script: " << line;
        downs += line.rfind("touch down ", 0) == 0;
    }
    EXPECT_GT(downs, 2) << "pedal and wheel fingers";
    EXPECT_NE(script.find("touch move 3 "), std::string::npos) << "the wheel was turned";

    DataDir again;
    auto replayed = run(again, start + script + "wait 10\ndump\n");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    auto& d = replayed.dumps.at(0);
    EXPECT_TRUE(active(d, "levelCompletePanel"));
    EXPECT_FALSE(active(d, "levelFailedPanel"));
    EXPECT_EQ(d["prefs"]["level"], level);
}

INSTANTIATE_TEST_SUITE_P(Levels, TouchOnly, ::testing::Values(1, 20));

TEST(Drive, KeysDriveAndPressTheirButtonsAsInTheWindow) {
    // Up held drives forwards, Space holds the handbrake, Esc presses the pause button.
    DataDir dir;
    auto r = run(dir, R"(
level 1
load 2
frames 1
wait 2.5
key up down
wait 1.5
dump
key UP up
key Space down
wait 1
dump
key Space up
key escape down
frames 2
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_GT(r.dumps[0]["vehicle"]["speed"].get<double>(), 5.0);
    EXPECT_TRUE(r.dumps[1]["vehicle"]["handbrake"].get<bool>());
    EXPECT_LT(r.dumps[1]["vehicle"]["speed"].get<double>(), r.dumps[0]["vehicle"]["speed"].get<double>());
    EXPECT_TRUE(active(r.dumps[2], "PausePanel"));
    EXPECT_EQ(r.dumps[2]["timeScale"], 0);
}

TEST(Drive, APadDrivesPressesItsButtonsAndLetsGoWhenUnplugged) {
    // The right trigger drives, the stick steers, X holds the handbrake, Start pauses and
    // resumes, B goes back; pulled out mid-drive, the pad lets go of all it held. (No ads
    // fill, so no interstitial over the pause panel takes the presses.)
    DataDir dir;
    auto r = run(dir, R"(
device ad-fill 0
level 1
load 2
frames 1
wait 2.5
pad axis righttrigger 1
pad axis leftx -0.8
wait 1.5
dump
pad button x down
wait 0.5
dump
pad button start down
frames 2
dump
pad button start up
pad button start down
frames 2
dump
pad button b down
frames 2
dump
pad button b up
pad button b down
frames 2
pad unplug
frames 2
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 6u);
    const auto& driving = r.dumps[0]["vehicle"];
    EXPECT_GT(driving["speed"].get<double>(), 5.0);
    EXPECT_FALSE(driving["handbrake"].get<bool>());
    EXPECT_LT(driving["steer"].get<double>(), -0.5) << "the stick steers left";
    EXPECT_TRUE(r.dumps[1]["vehicle"]["handbrake"].get<bool>());
    EXPECT_TRUE(active(r.dumps[2], "PausePanel"));
    EXPECT_FALSE(active(r.dumps[3], "PausePanel")) << "Start again resumes";
    EXPECT_EQ(r.dumps[3]["timeScale"], 1);
    EXPECT_TRUE(active(r.dumps[4], "PausePanel")) << "B pauses during play";
    const auto& after = r.dumps[5];
    EXPECT_FALSE(active(after, "PausePanel")) << "B resumes from the pause";
    EXPECT_FALSE(after["vehicle"]["handbrake"].get<bool>());
    EXPECT_EQ(after["vehicle"]["pedals"]["gas"], 0);
}

TEST(Drive, TheStoredSensitivityBendsTheSticksSteeringButNotTheKeys) {
    const double stick = (0.4 - 0.15) / 0.85;  // past the dead zone
    struct Case {
        const char* percent;
        const char* steer;
        double expect;
    } cases[] = {{"100", "pad axis leftx 0.4", stick}, {"200", "pad axis leftx 0.4", std::sqrt(stick)},
                 {"50", "pad axis leftx 0.4", stick * stick}, {"50", "key Right down", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.percent) + "% " + c.steer);
        DataDir dir;
        auto r = run(dir, std::string("set-int steerSensitivity ") + c.percent + "\nlevel 1\nload 2\nframes 1\nwait 2.5\n" +
                              c.steer + "\nwait 1\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NEAR(r.dumps.at(0)["vehicle"]["steer"].get<double>(), c.expect, 0.02);
    }
}

TEST(Drive, TiltSteersTheCarAndCalibratingMakesTheHeldAngleStraightAhead) {
    DataDir dir;
    auto r = run(dir, R"(
level 1
load 2
frames 1
wait 2.5
call CarControlType.SelectControlType 2
tilt 20
wait 1
dump
call SteeringSettings.CalibrateTilt
wait 1
dump
tilt -20
wait 1
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_EQ(r.dumps[0]["vehicle"]["scheme"], 2);
    EXPECT_NEAR(r.dumps[0]["vehicle"]["steer"].get<double>(), (20 - 3) / 27.0, 0.03) << "turned right";
    EXPECT_NEAR(r.dumps[1]["vehicle"]["steer"].get<double>(), 0, 0.03) << "20 degrees is straight ahead now";
    EXPECT_NEAR(r.dumps[2]["vehicle"]["steer"].get<double>(), -1, 0.03) << "40 degrees left of it: full lock";
}

// Two fingers on the open road zoom the chase camera in; a finger on a driving control is
// not half of a pinch, so steering with one thumb and pinching with the other does nothing.
TEST(Drive, TwoFingersOffTheControlsZoomTheChaseCamera) {
    const std::string start = "level 1\nload 2\nframes 1\nwait 2.5\ndump\n";
    DataDir first;
    auto r = run(first, start);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto& cam = e2e::objectIn(r.dumps.at(0), "cameracar")["camera"];
    const double fov = cam["fov"];
    ASSERT_FALSE(cam["orthographic"].get<bool>());
    std::string control;  // the centre of an on-screen control, "X Y"
    for (auto& [path, e] : r.dumps.at(0)["objects"].items())
        if (e.contains("held") && e["active"].get<bool>()) {
            auto rect = e["rect"];
            control = std::to_string(rect[0].get<double>() + rect[2].get<double>() / 2) + " " +
                      std::to_string(rect[1].get<double>() + rect[3].get<double>() / 2);
            break;
        }
    ASSERT_FALSE(control.empty());
    const std::string spread =
        "frames 1\ntouch move 2 700 700\nframes 1\ntouch move 2 500 800\nframes 1\ndump\n";
    struct Case {
        const char* name;
        std::string fingers;
        bool zooms;
    } cases[] = {
        {"both on the road", "touch down 1 1200 600\ntouch down 2 900 650\n", true},
        {"one on a control", "touch down 1 " + control + "\ntouch down 2 900 650\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir dir;
        auto p = run(dir, start + c.fingers + spread);
        ASSERT_EQ(p.exitCode, 0) << p.err;
        const auto& after = e2e::objectIn(p.dumps.at(1), "cameracar")["camera"];
        if (c.zooms) EXPECT_LT(after["fov"].get<double>(), fov - 0.5);
        else EXPECT_EQ(after["fov"].get<double>(), fov);
        EXPECT_EQ(p.dumps.at(1)["camera"]["orbit"].get<bool>(), !c.zooms);
    }
}
