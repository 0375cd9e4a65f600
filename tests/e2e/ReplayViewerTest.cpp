// Watching a won run again from the won panel: play, pause, speeds and the dump's replay
// entry, back to the won panel as it was with nothing paid or saved twice; and a run
// recorded with --record and played with --replay prints the line the autopilot printed.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "Run.h"

using e2e::DataDir;

namespace {

// Level 2 won by the built-in driver, dumped, and its replay opened.
const std::string kOpenViewer = R"(level 2
load 2
frames 1
wait 2.5
autopilot on
wait 22
ad close
frames 2
dump
press OnClickWatchReplay
frames 2
)";

const std::string kWatch = kOpenViewer + R"(wait 6
dump
press ReplaySpeed
press ReplaySpeed
press ReplayCamera
wait 2
dump
press ReplayPlay
wait 1
dump
press ReplayPlay
pointer down 531 90
pointer up
frames 3
dump
pointer down 1105 90
pointer up
frames 3
dump
press ReplayClose
frames 2
dump
)";

}  // namespace

TEST(ReplayViewer, WatchesTheWonRunAndComesBackToTheWonPanel) {
    DataDir dir;
    const e2e::Result r = e2e::run(dir, kWatch);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 7u);
    const auto& won = r.dumps[0];
    ASSERT_TRUE(won["run"]["replay"].is_null());
    ASSERT_GE(won["run"]["rating"].get<int>(), 1);

    const auto& watching = r.dumps[1]["run"]["replay"];
    ASSERT_FALSE(watching.is_null());
    EXPECT_EQ(watching["playing"], true);
    EXPECT_EQ(watching["speed"], 1.0);
    EXPECT_NEAR(watching["position"].get<double>(), 6.0, 0.1);
    EXPECT_FALSE(e2e::objectIn(r.dumps[1], "levelCompletePanel")["active"].get<bool>());
    // The viewer's time is the run's clock, as the HUD shows it, up to the won time.
    EXPECT_EQ(e2e::objectIn(r.dumps[1], "ReplayTime")["text"],
              e2e::objectIn(r.dumps[1], "RunTime")["text"].get<std::string>() + " / " +
                  e2e::objectIn(won, "RunTime")["text"].get<std::string>());
    // Its title sits in its bar, clear of the world; the driving controls the record works
    // (and the loading cover) are out of sight but active.
    auto within = [](const nlohmann::json& a, const nlohmann::json& b) {
        auto v = [](const nlohmann::json& r, int i) { return r[i].get<double>(); };
        return v(a, 0) >= v(b, 0) && v(a, 1) >= v(b, 1) && v(a, 0) + v(a, 2) <= v(b, 0) + v(b, 2) &&
               v(a, 1) + v(a, 3) <= v(b, 1) + v(b, 3);
    };
    EXPECT_TRUE(within(e2e::objectIn(r.dumps[1], "ReplayTitle")["rect"], e2e::objectIn(r.dumps[1], "ReplayBar")["rect"]));
    for (const char* path : {"carcontrolbuttons/SteeringWheel", "carcontrolbuttons/Accelerator", "GamePlayPanel/gearbtn",
                             "GamePlayPanel/OnClickPause"}) {
        SCOPED_TRACE(path);
        const auto& o = e2e::objectIn(r.dumps[1], path);
        EXPECT_EQ(o.value("hidden", false), true);
        EXPECT_TRUE(o["active"].get<bool>());
    }
    EXPECT_EQ(e2e::objectIn(r.dumps[1], "Canvas/loadingPanel").value("hidden", false), true);
    EXPECT_FALSE(e2e::objectIn(r.dumps[1], "ReplayClose").contains("hidden"));

    const auto& fast = r.dumps[2]["run"]["replay"];
    EXPECT_EQ(fast["speed"], 4.0);
    EXPECT_NEAR(fast["position"].get<double>() - watching["position"].get<double>(), 8.0, 0.2);  // 2 s at 4x

    const auto& paused = r.dumps[3]["run"]["replay"];
    EXPECT_EQ(paused["playing"], false);
    EXPECT_EQ(paused["position"], fast["position"]);

    // The scrub bar: back to the start (played again from there), then forward past the middle.
    const double length = 20.2;  // the run's seconds up to the won panel
    EXPECT_LT(r.dumps[4]["run"]["replay"]["position"].get<double>(), 0.2);
    EXPECT_GT(r.dumps[5]["run"]["replay"]["position"].get<double>(), length * 0.6);

    // Back on the won panel: the run as it ended, the saved game as it was.
    const auto& back = r.dumps[6];
    EXPECT_TRUE(back["run"]["replay"].is_null());
    EXPECT_TRUE(e2e::objectIn(back, "levelCompletePanel")["active"].get<bool>());
    EXPECT_EQ(back["run"]["time"], won["run"]["time"]);
    EXPECT_EQ(back["run"]["rating"], won["run"]["rating"]);
    EXPECT_EQ(back["prefs"], won["prefs"]);
    EXPECT_EQ(back["analytics"], won["analytics"]);
    EXPECT_FALSE(e2e::objectIn(back, "GamePlayPanel/gearbtn").contains("hidden"));
    // Every recorded press and choice took, the hidden gear lever's too.
    for (const auto& d : r.dumps)
        for (const auto& line : d["log"]) EXPECT_EQ(line["text"].get<std::string>().rfind("replay:", 0), std::string::npos) << line;
}

// The viewer's bar spans the screen at 4:3, 16:9 and 21:9: everything on it and on the
// screen, nothing over anything else.
TEST(ReplayViewer, ItsBarFitsEveryScreenShape) {
    struct Shape { int w, h; const char* name; } shapes[] = {{1440, 1080, "4:3"}, {1280, 720, "16:9"}, {2560, 1080, "21:9"}};
    using Box = std::array<double, 4>;
    auto box = [](const nlohmann::json& e) { return Box{e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]}; };
    auto inside = [](const Box& a, const Box& b) {
        return a[0] >= b[0] - 0.01 && a[1] >= b[1] - 0.01 && a[0] + a[2] <= b[0] + b[2] + 0.01 && a[1] + a[3] <= b[1] + b[3] + 0.01;
    };
    auto overlap = [](const Box& a, const Box& b) {
        return a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        const std::string script = "screen " + std::to_string(s.w) + " " + std::to_string(s.h) +
                                   "\nlevel 2\nload 2\nframes 1\nwait 2.5\nautopilot on\nwait 22\nad close\nframes 2\n"
                                   "press OnClickWatchReplay\nframes 2\nwait 1\ndump\n";
        const e2e::Result r = e2e::run(dir, script);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& d = r.dumps.at(0);
        ASSERT_FALSE(d["run"]["replay"].is_null());
        const Box screen{0, 0, d["canvas"][0], d["canvas"][1]};
        const std::string root = "Canvas/ReplayViewer/";
        const Box bar = box(d["objects"].at(root + "ReplayBar"));
        EXPECT_TRUE(inside(bar, screen)) << "the bar leaves the screen";
        std::vector<std::pair<std::string, Box>> parts;
        for (auto& [path, e] : d["objects"].items())
            if (path.rfind(root, 0) == 0 && path.find('/', root.size()) == std::string::npos && e.contains("rect") &&
                path != root + "ReplayBar")
                parts.emplace_back(path, box(e));
        ASSERT_EQ(parts.size(), 7u);
        for (size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside(parts[i].second, bar)) << parts[i].first << " is off the bar";
            for (size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(parts[i].second, parts[j].second)) << parts[i].first << " overlaps " << parts[j].first;
        }
    }
}

// The keys work the viewer as any screen: the arrows bring the focus ring onto its bar (the
// hidden driving controls no longer count as play), and back (Esc) leaves it for the won panel.
TEST(ReplayViewer, KeysWorkItsBarAndBackLeavesIt) {
    DataDir dir;
    const e2e::Result r = e2e::run(dir, kOpenViewer + R"(wait 3
key Right down
key Right up
frames 1
dump
key Escape down
key Escape up
frames 3
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u);
    ASSERT_FALSE(r.dumps[1]["run"]["replay"].is_null());
    EXPECT_EQ(r.dumps[1]["focus"].get<std::string>().rfind("Canvas/ReplayViewer/", 0), 0u) << r.dumps[1]["focus"];
    const auto& back = r.dumps[2];
    EXPECT_TRUE(back["run"]["replay"].is_null());
    EXPECT_TRUE(e2e::objectIn(back, "levelCompletePanel")["active"].get<bool>());
    EXPECT_EQ(back["prefs"], r.dumps[0]["prefs"]);
}

TEST(ReplayViewer, ReplayOfARecordedAutopilotRunPrintsItsLine) {
    DataDir dir;
    const std::string file = (dir / "run.bin").string();
    auto line = [](const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[256];
        while (p && fgets(buf, sizeof buf, p)) out += buf;
        int rc = p ? pclose(p) : -1;
        return std::make_pair(WEXITSTATUS(rc), out);
    };
    const std::string bin = TIGHTSPOT_BIN;
    auto drive = line(bin + " --headless --autopilot --level 6 --data-dir " + (dir / "d").string() + " --record " + file);
    auto again = line(bin + " --headless --replay " + file);
    EXPECT_EQ(drive.first, 0);
    EXPECT_EQ(again.first, 0);
    EXPECT_EQ(drive.second.rfind("level 6: won, crashes ", 0), 0u) << drive.second;
    EXPECT_EQ(again.second, drive.second);

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a run";
    auto bad = line(bin + " --headless --replay " + file + " 2>&1");
    EXPECT_EQ(bad.first, 2);
    EXPECT_NE(bad.second.find("--replay " + file + ": not a recorded run"), std::string::npos) << bad.second;
}
