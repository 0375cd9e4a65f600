/*
 * Feeds short scripts to the real program and checks its exit code, its error text and the state
 * it dumps. Every test works in fresh data folders. Runs that share a folder share its saved game,
 * so a test that needs a clean start makes another one. run() waits for the program to end and
 * overwrites the script and output files of the run before, but the Result it returns keeps its
 * own copy of the output.
 */
#include <gtest/gtest.h>

#include "Run.h"

using e2e::DataDir;
using e2e::run;

// The win is called directly, without driving. From the saved 1000 the cash must reach 1750, a
// reward of 750, and both progress keys go from 6 to 7. The analytics list is compared whole, so a
// second event would fail the test too.
TEST(Script, WinningLevelSevenFromSixPaysAndRecordsProgress) {
    DataDir dir;
    auto r = run(dir, R"(
set-int level 6
set-int Addlevel 6
set-int TotalCash 1000
level 7
load 2
frames 1
wait 2.5
call GameManager.showlevelComplete
frames 1
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    auto& d = r.dumps[0];
    EXPECT_EQ(d["scene"], 2);
    EXPECT_EQ(d["prefs"]["TotalCash"], 1750);
    EXPECT_EQ(d["prefs"]["level"], 7);
    EXPECT_EQ(d["prefs"]["Addlevel"], 7);
    EXPECT_EQ(d["globals"]["LevelSelection.Level_No"], 7);
    EXPECT_EQ(e2e::objectIn(d, "levelCompletePanel")["active"], true);
    EXPECT_EQ(e2e::objectIn(d, "GamePlayPanel")["active"], false);
    EXPECT_EQ(d["analytics"], nlohmann::json::array({"lvlwin_6"}));
}

TEST(Script, SameScriptGivesTheSameDump) {
    const char* script = "level 3\nload 2\nwait 1\ncall GameManager.showPause\nwait 0.5\ndump\n";
    // Two folders, so the second run does not start from what the first one saved.
    DataDir a, b;
    auto ra = run(a, script), rb = run(b, script);
    // Checked before the comparison, because two runs that failed alike with no output would also
    // compare equal.
    for (auto* r : {&ra, &rb}) {
        ASSERT_EQ(r->exitCode, 0) << r->err;
        ASSERT_EQ(r->dumps.size(), 1u) << r->out;
        EXPECT_EQ(r->dumps[0]["scene"], 2);
        EXPECT_FALSE(r->dumps[0]["objects"].empty());
    }
    // Compares the raw text rather than the parsed JSON, so order and number formatting must match
    // as well.
    EXPECT_EQ(ra.out, rb.out);
}

TEST(Script, BadLinesStopWithFileLineAndReason) {
    struct Case { const char* script; const char* reason; } cases[] = {
        {"wait 1\nfly away\n", ":2: unknown command 'fly'"},
        {"wait soon\n", ":1: SECONDS must be a number"},
        {"press NoSuchButton\n", ":1: no object named 'NoSuchButton'"},
        {"call Nobody.showPause\n", ":1: no class 'Nobody'"},
        {"level 1\nload 2\nframes 1\ncall GameManager.noSuchThing\n", ":4: class GameManager has no operation 'noSuchThing'"},
        {"level 1\nload 2\nframes 1\ncall GameManager.TimeScale \"fast\"\n", ":4: argument 1 of TimeScale does not fit"},
        {"level 1\nload 2\nframes 1\ncall GameManager.TimeScale\n", ":4: TimeScale takes 1 argument(s), got 0"},
        {"dump \"unterminated\n", ":1: unterminated string"},
        {"load 7\n", ":1: no scene with build index 7"},
        {"wait 1\nkey Hyper7 down\n", ":2: no key is named 'Hyper7'"},
        {"key G sideways\n", ":1: expected down or up, not 'sideways'"},
        {"pad button turbo down\n", ":1: no gamepad button is named 'turbo'"},
        {"pad button a sideways\n", ":1: expected down or up, not 'sideways'"},
        {"pad axis lefttrigger -0.5\n", ":1: VALUE must be between 0.000 and 1.000"},
        {"pad axis leftx 1.5\n", ":1: VALUE must be between -1.00 and 1.000"},
        {"pad axis leftz 0\n", ":1: no gamepad axis is named 'leftz'"},
        {"pad axis leftx\n", ":1: usage: pad button NAME down|up"},
        {"pad wiggle\n", ":1: usage: pad button NAME down|up"},
        {"tilt 91\n", ":1: DEGREES must be between -90.0 and 90.00"},
        {"tilt left\n", ":1: DEGREES must be a number, not 'left'"},
    };
    for (auto& c : cases) {
        DataDir dir;
        auto r = run(dir, c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.script << "\n--- stderr:\n" << r.err;
    }
}

TEST(Script, MissingScriptFileIsAnError) {
    DataDir dir;
    // With an empty script run() adds no --script of its own, so the one in the arguments is the
    // only one.
    auto r = run(dir, "", "--headless --script /nonexistent/s.txt");
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find("/nonexistent/s.txt"), std::string::npos) << r.err;
}

TEST(Script, StateSurvivesARestartAndADamagedStoreIsKeptAside) {
    DataDir dir;
    ASSERT_EQ(run(dir, "set-int TotalCash 4321\nset-string Reward \"cash\"\n").exitCode, 0);
    // A new process on the same folder, so these values can only come from the store.
    auto r = run(dir, "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["prefs"]["TotalCash"], 4321);
    EXPECT_EQ(r.dumps.at(0)["prefs"]["Reward"], "cash");

    // Damage the file: the game starts empty and the old bytes stay on disk.
    auto store = dir.path() / "prefs.sqlite";
    // SQLite can hold committed data in these side files. With them gone, the text written below
    // is all that is left of the store. Removing a file that is not there is no error.
    std::filesystem::remove(dir.path() / "prefs.sqlite-wal");
    std::filesystem::remove(dir.path() / "prefs.sqlite-shm");
    { std::ofstream(store, std::ios::binary | std::ios::trunc) << "this is not a store at all, just text"; }
    r = run(dir, "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.dumps.at(0)["prefs"].contains("TotalCash"));
    // Exactly one file must carry the old bytes unchanged under a name that begins with
    // prefs.sqlite.damaged.
    int kept = 0;
    for (auto& f : std::filesystem::directory_iterator(dir.path()))
        if (f.path().filename().string().find("prefs.sqlite.damaged") == 0 &&
            e2e::readFile(f.path()) == "this is not a store at all, just text")
            ++kept;
    EXPECT_EQ(kept, 1);
    EXPECT_NE(r.err.find(store.string()), std::string::npos) << r.err;
}

TEST(Script, StringsTakeEscapesOnlyInsideQuotes) {
    struct Case { const char* line; const char* key; const char* value; } cases[] = {
        {R"(set-string A "a\"b")", "A", R"(a"b)"},
        {R"(set-string B "back\\slash")", "B", R"(back\slash)"},
        {R"(set-string C "other \n escapes stay")", "C", R"(other \n escapes stay)"},
        {R"(set-string D plain rest of the line)", "D", "plain rest of the line"},
        {R"(set-string E a\"b outside quotes)", "E", R"(a\"b outside quotes)"},
        {R"(set-string F "x" "y" as written)", "F", R"("x" "y" as written)"},
        {R"(set-string G "# not a comment")", "G", "# not a comment"},
        {R"(set-string H value   # a comment)", "H", "value"},
        {R"(set-string "Key \"q\"" v)", R"(Key "q")", "v"},
        {R"(set-string I "ends in a backslash\\")", "I", R"(ends in a backslash\)"},
    };
    std::string script;
    // All the lines run as one script with a single dump, so each case needs a key of its own.
    for (auto& c : cases) script += std::string(c.line) + "\n";
    DataDir dir;
    auto r = run(dir, script + "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (auto& c : cases) EXPECT_EQ(r.dumps.at(0)["prefs"][c.key], c.value) << c.line;
}

TEST(Script, AScriptOverSixteenMegabytesIsRefused) {
    DataDir dir;
    const auto big = dir.path() / "big.txt";
    {
        std::ofstream out(big, std::ios::binary);
        // Each line is valid and 1012 bytes long. 17 * 1024 of them make 17,616,896 bytes, just
        // over the limit of 16,777,216, so only the size can be the reason for refusal.
        const std::string line = "frames 0 # " + std::string(1000, 'x') + "\n";
        for (int i = 0; i < 17 * 1024; ++i) out << line;
    }
    for (const std::string& file : {big.string(), std::string("/dev/zero")}) {
        auto r = run(dir, "", "--headless --script " + file);
        EXPECT_EQ(r.exitCode, 2) << file;
        EXPECT_NE(r.err.find(file + ":0: the script is larger than 16 MB"), std::string::npos) << r.err;
    }
}

// The script's gamepad through the menu's focus ring: the d-pad moves it, A presses what
// it is on, B goes back.
TEST(Script, APadMovesTheFocusPressesAndGoesBack) {
    DataDir dir;
    // The d-pad is released between its two pushes so that the second counts as a new one. A and B
    // are never released: they act on the way down. One dump follows each of the four presses.
    auto r = run(dir, R"(
load 1
frames 3
pad button dpdown down
frames 1
dump
pad button dpdown up
pad button dpdown down
frames 1
dump
pad button a down
frames 2
dump
pad button b down
frames 2
dump
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(r.dumps[0]["focus"], "Canvas/MenuPanel/OnclickPlay") << "the first push shows the ring on Play";
    EXPECT_EQ(r.dumps[1]["focus"], "Canvas/MenuPanel/OnclickStore");
    EXPECT_TRUE(e2e::objectIn(r.dumps[2], "Canvas/StorePanel")["active"].get<bool>()) << "A pressed the store button";
    EXPECT_FALSE(e2e::objectIn(r.dumps[3], "Canvas/StorePanel")["active"].get<bool>()) << "B went back";
    EXPECT_TRUE(e2e::objectIn(r.dumps[3], "Canvas/MenuPanel")["active"].get<bool>());
}
