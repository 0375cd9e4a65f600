// The committed courses, the generator that makes them, and the messages for bad files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "content/courses/CourseData.h"
#include "tests/support/TempDir.h"
#include "tools/coursedata/CourseCheck.h"
#include "vehicle/VehicleProfile.h"

namespace fs = std::filesystem;
using namespace ts::content;

namespace {

// Binary mode keeps line endings as stored, so two files can be compared byte for byte. A file
// that can't be opened gives an empty string, not an error, so a caller that needs the file must
// check for that itself.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The biggest and the shortest of the real fleet.
FleetLimits fleet() {
    FleetLimits f;
    // The maxima start at 0 and the minimum at 1e9 so that the first vehicle replaces them all.
    // The remaining limits, such as the clearance used further down, keep their defaults.
    f.width = f.length = f.height = 0;
    f.shortest = 1e9f;
    for (int i = 0; i < ts::vehicle::kVehicleCount; ++i) {
        const auto& s = ts::vehicle::vehicleProfile(i);
        f.width = std::max(f.width, s.width);
        f.length = std::max(f.length, s.length);
        f.height = std::max(f.height, s.height);
        f.shortest = std::min(f.shortest, s.length);
    }
    return f;
}

// The biggest sizes must be at least those of the fleet and the shortest length at most that of
// the fleet. A new vehicle outside these bounds fails here, before courses are generated for
// limits it exceeds.
TEST(Courses, GeneratorLimitsCoverTheFleet) {
    // The generator and `coursegen --check` use the default limits.
    FleetLimits d, real = fleet();
    EXPECT_GE(d.width, real.width);
    EXPECT_GE(d.length, real.length);
    EXPECT_GE(d.height, real.height);
    EXPECT_LE(d.shortest, real.shortest);
}

TEST(Courses, EveryCommittedCoursePassesTheCheck) {
    const FleetLimits f = fleet();
    // The 100 is the number of levels the index has to cover, which lets the loop below index it
    // without a bounds check.
    const auto index = loadCourseIndex(std::string(TS_COURSE_DIR) + "/" + kCourseIndexFile, 100);
    float hardest = 1e9f;
    int reversing = 0, gated = 0;
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const CourseData c = loadCourseFile(std::string(TS_COURSE_DIR) + "/" + courseFileName(level));
        EXPECT_EQ(c.level, level);
        // Levels count from 1 and the index from 0, so level 1 is entry 0. The start position is
        // held in both files; they may differ by less than 0.01 in distance, while the dressing
        // must match exactly.
        EXPECT_LT(glm::distance(index[size_t(level - 1)].pos, c.startPos), 0.01f);
        EXPECT_EQ(index[size_t(level - 1)].environment, c.environment);
        const CheckReport r = checkCourse(c, f);
        // Each error becomes a failure of its own and the loop goes on, so one run lists the
        // faults of all levels, each under its level's trace.
        for (const auto& e : r.errors) ADD_FAILURE() << e;
        EXPECT_GE(r.minClearance, f.clearance);
        // Takes the tightest clearance of levels 91 to 100 only. The start value of 1e9 is
        // replaced by the first of them.
        if (level > 90) hardest = std::min(hardest, r.minClearance);
        if (r.reverseLegs > 0) ++reversing;
        if (r.gates > 0) ++gated;
    }
    // Harder levels mean backing into bays and waiting for gates, still with room.
    EXPECT_GE(reversing, 40);
    EXPECT_GE(gated, 90);
    EXPECT_GE(hardest, 1.2f);
}

TEST(Courses, DifficultyRisesWithTheLevel) {
    // Gives sums over the levels, not averages, so two ranges can only be compared if they hold
    // the same number of levels. Gates are counted per path point that waits, reversing once per
    // course however many of its points are driven backwards.
    auto stats = [](int from, int to, float& clearance, float& gates, float& reverse) {
        clearance = gates = reverse = 0;
        for (int level = from; level <= to; ++level) {
            const CourseData c = loadCourseFile(std::string(TS_COURSE_DIR) + "/" + courseFileName(level));
            clearance += c.clearance;
            bool backs = false;
            for (const auto& p : c.path) {
                gates += p.waitFor.empty() ? 0.0f : 1.0f;
                backs = backs || p.reverse;
            }
            reverse += backs ? 1.0f : 0.0f;
        }
    };
    float c1, g1, r1, c2, g2, r2;
    // Both ranges hold 20 levels, which makes the sums comparable.
    stats(1, 20, c1, g1, r1);
    stats(81, 100, c2, g2, r2);
    EXPECT_LT(c2, c1);  // narrower
    EXPECT_GT(g2, g1);  // more moving obstacles
    EXPECT_GT(r2, r1);  // more reversing into bays
}

TEST(Courses, RegeneratingGivesTheCommittedBytes) {
    const ts::test::TempDir tmp;
    const fs::path dir = tmp / "out";  // the generator makes its folder
    // The output folder is quoted so that a path with spaces stays one argument. Only standard
    // output is dropped; the generator's error messages still reach the test log.
    const std::string cmd = std::string(COURSEGEN_EXE) + " --out '" + dir.string() + "' > /dev/null";
    // Without a successful run there is nothing to compare, so the test stops here.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> names{kCourseIndexFile};
    for (int level = 1; level <= 100; ++level) names.push_back(courseFileName(level));
    for (const auto& n : names) {
        SCOPED_TRACE(n);
        const std::string committed = readAll(fs::path(TS_COURSE_DIR) / n);
        // A missing file reads as empty, and two missing files would compare equal. This stops the
        // test before that could pass as a match.
        ASSERT_FALSE(committed.empty());
        // Compares inside EXPECT_TRUE because EXPECT_EQ would print both whole files on a
        // mismatch.
        EXPECT_TRUE(readAll(dir / n) == committed) << "regenerated file differs";
    }
    // Only what the generator writes lives in the course folder.
    size_t files = 0;
    // The comparison adds 1 for a .json file and 0 for anything else. The total must be 101: the
    // index and 100 levels. A leftover course that the generator no longer writes makes it too
    // high.
    for (const auto& e : fs::directory_iterator(TS_COURSE_DIR)) files += e.path().extension() == ".json";
    EXPECT_EQ(files, names.size());
}

// A small valid course; the cases below break it in one place each.
const char* kFixture = R"json({"level": 1, "start": {"pos": [0, 0, 0]},
"path": [[0, 3, {"waitFor": "PoleGate (1)"}], [0, 10]],
"props": [
{"name": "Ground", "kind": "box", "size": [40, 0.2, 40], "pos": [0, -0.09, 0], "box": true},
{"name": "EndPoint", "kind": "box", "size": [3, 1, 0.6], "tag": "EndPoint", "pos": [0, 0.5, 11.6], "box": true,
 "children": [{"name": "EndMarker", "kind": "empty"}, {"name": "ArrivalEffect", "kind": "empty", "active": false}]},
{"name": "PoleGate (1)", "kind": "empty", "pos": [0, 1, 8], "children": [
 {"name": "pole (1)", "kind": "cylinder", "size": [0.3, 2, 0.3], "box": [0.3, 2.5, 0.3],
  "moveup": {"movedownpoint": -7, "delay": 0}}]}
], "bay": {"centre": [0, 8.6], "size": [3, 6], "yaw": 0}}
)json";

// Replaces the first match only. If the text to replace is gone, the test fails and the input
// comes back unchanged, so a case that no longer fits the fixture is noticed instead of quietly
// testing nothing. EXPECT is used because ASSERT can't be used in a function that returns a value.
std::string edit(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Courses, FixtureIsValid) {
    const CourseData c = parseCourse(kFixture, "fixture.json");
    EXPECT_EQ(c.props.size(), 3u);
    EXPECT_TRUE(c.props[2].children[0].moveup);
    // The streamed part is evaluated only when the expectation fails, so front() isn't called on
    // an empty list of errors when the course passes.
    EXPECT_TRUE(checkCourse(c).ok()) << checkCourse(c).errors.front();
}

TEST(Courses, BadFilesSayWhereAndWhy) {
    struct Case {
        const char* what;
        std::string text;
        // The place must match exactly, the reason only has to occur in the message. For text the
        // JSON reader rejects, the place is a line and column; for a value that was read but can't
        // be used, it is the path to it, with list entries counted from 0.
        std::string place, reason;
    };
    const std::string f = kFixture;
    const std::vector<Case> cases = {
        {"bad JSON", edit(f, "\"level\": 1,", "\"level\": 1"), "line 1, column 19", "syntax error"},
        {"number out of range", edit(f, "[40, 0.2, 40]", "[40, 1e999, 40]"), "line 4, column 52", "number overflow"},
        {"nested too deep", edit(f, "[0, 10]", std::string(65, '[') + std::string(65, ']')), "line 2, column 109",
         "nested deeper than 64 levels"},
        {"coordinate beyond a float", edit(f, "[0, 10]", "[0, 1e39]"), "/path/1/1", "number out of range"},
        {"level beyond an int", edit(f, "\"level\": 1,", "\"level\": 4294967297,"), "/level", "integer out of range"},
        {"nested far too deep", edit(f, "[0, 10]", std::string(100000, '[')), "line 2, column 109",
         "nested deeper than 64 levels"},
        {"missing end point", edit(f, "\"tag\": \"EndPoint\", ", ""), "/props", "no end point"},
        {"end point with one child", edit(f, "{\"name\": \"EndMarker\", \"kind\": \"empty\"}, ", ""),
         "/props/1/children", "at least two children"},
        {"arrival effect shown from the start", edit(f, ", \"active\": false", ""), "/props/1/children/1/active",
         "starts inactive"},
        {"pole collider too short", edit(f, "[0.3, 2.5, 0.3]", "[0.3, 0.5, 0.3]"), "/props/2/children/0/box/1",
         "must be above 0.5"},
        {"unknown prop kind", edit(f, "\"kind\": \"cylinder\"", "\"kind\": \"sphere\""), "/props/2/children/0/kind",
         "unknown prop kind \"sphere\""},
        {"unknown key", edit(f, "\"delay\": 0", "\"delay\": 0, \"body\": true"), "/props/2/children/0/moveup/body",
         "unknown key"},
        {"waiting for no gate", edit(f, "\"waitFor\": \"PoleGate (1)\"", "\"waitFor\": \"Gate\""), "/path/0/2/waitFor",
         "no moving pole or plank named \"Gate\""},
        {"bay without a size", edit(f, "\"size\": [3, 6]", "\"size\": [3, 0]"), "/bay/size", "positive size"},
        {"bay centre with a height", edit(f, "\"centre\": [0, 8.6]", "\"centre\": [0, 0, 8.6]"), "/bay/centre",
         "expected [x, z]"},
        {"bay with an unknown key", edit(f, "\"yaw\": 0}}", "\"yaw\": 0, \"lines\": 2}}"), "/bay/lines",
         "unknown key"},
        {"mirror patch of an unknown kind",
         edit(f, "\"yaw\": 0}}", "\"yaw\": 0}, \"mirrors\": [{\"kind\": \"lava\", \"centre\": [0, 4], \"size\": [3, 3]}]}"),
         "/mirrors/0/kind", "\"lava\" is not \"wet\" or \"ice\""},
        {"mirror patch without a size",
         edit(f, "\"yaw\": 0}}", "\"yaw\": 0}, \"mirrors\": [{\"kind\": \"wet\", \"centre\": [0, 4]}]}"),
         "/mirrors/0", "missing \"size\""},
        {"mirrors that are no list", edit(f, "\"yaw\": 0}}", "\"yaw\": 0}, \"mirrors\": {}}"), "/mirrors",
         "expected an array of patches"},
        {"unknown dressing", edit(f, "\"level\": 1,", "\"level\": 1, \"environment\": \"Desert\","), "/environment",
         "a dressing is \"Snow\" or \"Forest\", not \"Desert\""},
        {"dressing that is no name", edit(f, "\"level\": 1,", "\"level\": 1, \"environment\": 1,"), "/environment",
         "expected a string"},
        {"pole in a collider group", edit(f, "\"pos\": [0, 1, 8], \"children\"", "\"pos\": [0, 1, 8], \"checkColliders\": true, \"children\""),
         "/props/2/children/0/moveup", "cannot sit in a checkColliders group"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Has to throw; reaching the next line means that a bad file was accepted. Only
            // CourseError is caught, so an exception of another type also fails the test.
            parseCourse(c.text, "dir/level001.json");
            ADD_FAILURE() << "accepted";
        } catch (const CourseError& e) {
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
            // The full message is the file name as passed in, the place and the reason, joined by
            // a colon and a space.
            EXPECT_EQ(std::string(e.what()), "dir/level001.json: " + c.place + ": " + e.reason());
        }
    }
}

TEST(Courses, BadStartPoseIndexSaysWhereAndWhy) {
    // The second pose stands on a line of its own so that the line number in the messages is
    // tested too.
    const std::string good = R"({"start": [[0, 0, 0, 90],
 [1, 2, 3, 0]]})";
    EXPECT_EQ(parseCourseIndex(good, "index.json", 2).at(1).pos.z, 3.0f);
    const struct {
        std::string text, place, reason;
    } cases[] = {
        {edit(good, "[1, 2, 3, 0]", "[1, 2, 1e999, 0]"), "line 2, column 13", "number overflow"},
        {edit(good, "[1, 2, 3, 0]", std::string(70, '[')), "line 2, column 64", "nested deeper than 64 levels"},
        {edit(good, "[1, 2, 3, 0]", "[1, 2, 3]"), "/start/1", "expected [x, y, z, yaw]"},
        {edit(good, "]]}", "]], \"environment\": {\"Desert\": [1]}}"), "/environment/Desert", "unknown key"},
        {edit(good, "]]}", "]], \"environment\": {\"Snow\": 1}}"), "/environment/Snow", "expected an array"},
        {edit(good, "]]}", "]], \"environment\": {\"Snow\": [3]}}"), "/environment/Snow/0", "level 3 is not 1..2"},
        {edit(good, "]]}", "]], \"environment\": {\"Snow\": [\"2\"]}}"), "/environment/Snow/0", "expected an integer"},
        {edit(good, "]]}", "]], \"environment\": {\"Snow\": [2], \"Forest\": [1, 2]}}"), "/environment/Snow/0",
         "level 2 is already dressed as Forest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The 2 is the number of levels expected, which is why a dressing for level 3 is
            // refused as outside 1..2.
            parseCourseIndex(c.text, "index.json", 2);
            ADD_FAILURE() << "accepted";
        } catch (const CourseError& e) {
            EXPECT_EQ(e.place(), c.place);
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
    }
}

// Snow and forest are course data: the generator writes them, the file and the index
// carry them, and the check holds each level to its own.
TEST(Courses, DressingIsTheLevelsOwn) {
    // The dressing lists hold level numbers counted from 1, so Forest's 3 lands in entry 2. Level
    // 2 is in neither list and must come out with no dressing at all, not with a default one.
    const std::string index = R"({"start": [[0, 0, 0, 90], [1, 2, 3, 0], [0, 0, 0, 0]],
 "environment": {"Forest": [3], "Snow": [1]}})";
    const auto poses = parseCourseIndex(index, "index.json", 3);
    EXPECT_EQ(poses[0].environment, EName::Snow);
    EXPECT_EQ(poses[1].environment, std::nullopt);
    EXPECT_EQ(poses[2].environment, EName::Forest);

    int snow = 0, forest = 0;
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const CourseData c = loadCourseFile(std::string(TS_COURSE_DIR) + "/" + courseFileName(level));
        // The committed file must agree with the rule in code that assigns the dressings, and a
        // level without one must be without it in both.
        EXPECT_EQ(c.environment, courseEnvironment(level));
        snow += c.environment == EName::Snow;
        forest += c.environment == EName::Forest;
    }
    EXPECT_GT(snow, 0);
    EXPECT_GT(forest, 0);
    EXPECT_LT(snow + forest, 100) << "most levels keep their world setting's own look";

    // A dressing on a level that has none, the wrong one, and none where there is one.
    auto dressed = [](int level, const char* environment) {
        // Gives the fixture another level number and, unless the pointer is null, a dressing.
        // Parsing accepts any such pair; whether it suits the level is left to checkCourse.
        std::string text = edit(kFixture, "\"level\": 1,", "\"level\": " + std::to_string(level) + "," +
                                                             (environment ? std::string(" \"environment\": \"") +
                                                                                environment + "\","
                                                                          : std::string()));
        return checkCourse(parseCourse(text, "fixture.json"));
    };
    struct Case { int level; const char* environment; std::string error; };
    // The place is /environment when the file names a dressing and the root when it names none, as
    // there is no key to point at. The empty error marks the pair that must pass.
    const Case cases[] = {
        {1, "Snow", "/environment: level 1 is dressed none, the file says Snow"},
        {56, "Forest", "/environment: level 56 is dressed Snow, the file says Forest"},
        {11, nullptr, "/: level 11 is dressed Forest, the file says none"},
        {11, "Forest", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const CheckReport r = dressed(c.level, c.environment);
        // An expected error must equal one of those reported; others may stand beside it, since
        // the fixture isn't made for these levels. With none expected, this starts as true and the
        // loop further down makes sure that no error speaks of the dressing.
        bool found = c.error.empty();
        for (const auto& e : r.errors) found = found || e == c.error;
        EXPECT_TRUE(found) << (r.errors.empty() ? std::string("no error") : r.errors.front());
        if (c.error.empty()) {
            for (const auto& e : r.errors) EXPECT_EQ(e.find("dressed"), std::string::npos) << e;
        }
    }
}

TEST(Courses, MirrorPatchesAreTheLevelsOwnAndInsideTheFence) {
    int wet = 0, ice = 0;
    for (int level = 1; level <= 100; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const CourseData c = loadCourseFile(std::string(TS_COURSE_DIR) + "/" + courseFileName(level));
        const auto want = courseMirror(level);
        // Stops the test on a wrong count, so that reading the first patch below can't run past an
        // empty list.
        ASSERT_EQ(c.mirrors.size(), want ? 1u : 0u);
        if (!want) continue;
        EXPECT_EQ(c.mirrors[0].kind, *want);
        (*want == MirrorPatch::Kind::Ice ? ice : wet)++;
    }
    EXPECT_GT(wet, 10);
    EXPECT_EQ(ice, 20);  // every snow level

    // The fixture's ground is 40 m square, its fence 0.4 m inside the edge.
    auto patched = [](int level, const std::string& patch) {
        // The second edit reopens the end of the file: the bay's closing brace stays, the list of
        // patches follows it, and the root is closed again. An empty patch leaves the key out
        // altogether.
        std::string text = edit(kFixture, "\"level\": 1,", "\"level\": " + std::to_string(level) + ",");
        if (!patch.empty()) text = edit(text, "\"yaw\": 0}}", "\"yaw\": 0}, \"mirrors\": [" + patch + "]}");
        return checkCourse(parseCourse(text, "fixture.json"));
    };
    const std::string wetOnTheWay = R"({"kind": "wet", "centre": [0, 4], "size": [4, 3], "yaw": 0})";
    // The fence stands at 20 - 0.4 = 19.6 m. A patch 4 m wide centred at x = 18 reaches 18 + 2 =
    // 20.00, and its nearer edge is at 4 - 1.5 = 2.50, which gives the corner in the message.
    // Turned by 90 degrees, the 4 m side runs along z, so centre 18.5 reaches 20.5. The 12 m patch
    // reaches only 6 m to each side, so it fails on its size alone.
    struct Case {
        int level;
        std::string patch, error;
    } cases[] = {
        {3, wetOnTheWay, ""},
        {3, "", "/: level 3 has one wet patch, the file has 0"},
        {1, wetOnTheWay, "/mirrors: level 1 has no patch, the file has 1 (wet first)"},
        {3, R"({"kind": "ice", "centre": [0, 4], "size": [4, 3]})", "/mirrors: level 3 has one wet patch"},
        {3, R"({"kind": "wet", "centre": [18, 4], "size": [4, 3], "yaw": 0})",
         "/mirrors/0: the patch reaches past the fence (a corner at 20.00, 2.50)"},
        {3, R"({"kind": "wet", "centre": [0, 18.5], "size": [4, 3], "yaw": 90})", "/mirrors/0: the patch reaches past the fence"},
        {3, R"({"kind": "wet", "centre": [0, 4], "size": [12, 3]})", "/mirrors/0/size: a patch is 1.00 to 8.00 m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        const CheckReport r = patched(c.level, c.patch);
        // Keeps only the errors that mention a patch, as the fixture under a borrowed level number
        // may raise others that don't matter here.
        std::vector<std::string> about;
        for (const auto& e : r.errors)
            if (e.find("patch") != std::string::npos) about.push_back(e);
        if (c.error.empty()) {
            EXPECT_TRUE(about.empty()) << about.front();
        } else {
            // Exactly one error is wanted, so a single fault must not be reported twice. The
            // ternary keeps front() off an empty list.
            ASSERT_EQ(about.size(), 1u) << (about.empty() ? std::string("no error") : about.front());
            // Searching backwards from position 0 tests for a prefix, which lets a case give just
            // the start of its message.
            EXPECT_EQ(about[0].rfind(c.error, 0), 0u) << about[0];
        }
    }
}

// `coursegen --check` names the file whose dressing the index contradicts.
TEST(Courses, CheckRefusesADressingTheIndexDoesNotHold) {
    const ts::test::TempDir tmp;
    // Works on a copy, since the index is about to be altered and the committed courses must stay
    // as they are.
    for (const auto& e : fs::directory_iterator(TS_COURSE_DIR))
        if (e.path().extension() == ".json") fs::copy_file(e.path(), tmp / e.path().filename());
    std::string index = readAll(tmp / kCourseIndexFile);
    // Relies on the exact text of the index: no spaces, and 56 as the first snow level. If that
    // changes, the assertion below stops the test before replace() is called with an invalid
    // position.
    const std::string dressed = "\"Snow\":[56,";
    ASSERT_NE(index.find(dressed), std::string::npos);
    // Takes level 56 out of the list. Its course file still says Snow, so the two now disagree
    // about this level alone.
    index.replace(index.find(dressed), dressed.size(), "\"Snow\":[");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command below reads it.
    std::ofstream(tmp / kCourseIndexFile, std::ios::binary) << index;
    const std::string cmd = std::string(COURSEGEN_EXE) + " --check '" + tmp.path().string() + "' > /dev/null 2> '" +
                            (tmp / "err.txt").string() + "'";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    const std::string err = readAll(tmp / "err.txt");
    EXPECT_NE(err.find((tmp / "level056.json").string() + ": /environment: differs from the dressing in index.json"),
              std::string::npos)
        << err;
    // The entry of level 57 wasn't touched, so an error naming it would mean that the check blames
    // more than the contradicted file.
    EXPECT_EQ(err.find("level057.json"), std::string::npos) << err;
}

// The check finds what would spoil a level, once the driving scene has adjusted it.
TEST(Courses, CheckFindsFaults) {
    // A level where the rods are lowered, with rods, drums and gates in it.
    CourseData good;
    // Takes the first level from 40 up that has everything the cases need. Level 0 means that none
    // has been found yet, so storing a course in good also ends the loop.
    for (int level = 40; level <= 100 && good.level == 0; ++level) {
        if (!barriersLowered(level)) continue;
        CourseData c = loadCourseFile(std::string(TS_COURSE_DIR) + "/" + courseFileName(level));
        bool rods = false, drums = false, gates = false;
        forEachProp(c.props, [&](const PropData& p) {
            rods = rods || p.name.find("kw_barriers_rod") == 0;
            drums = drums || p.name.find("cone_04") == 0;
            gates = gates || p.moveup;
        });
        if (rods && drums && gates) good = std::move(c);
    }
    ASSERT_NE(good.level, 0) << "no course with all the props this test spoils";
    // The course must pass before it is spoiled; otherwise an error found below might not come
    // from the spoiling.
    ASSERT_TRUE(checkCourse(good).ok());

    struct Case {
        const char* what;
        std::function<void(CourseData&)> spoil;
        std::string error;
    };
    auto each = [](CourseData& c, const std::function<void(PropData&)>& f) { forEachProp(c.props, f); };
    // Each case spoils one thing and gives a part of the expected message. The two extreme path
    // points test the check's own arithmetic: -3e38 still fits in a float, whose limit is about
    // 3.4e38, but its square doesn't, so a distance worked out from it in floats would be
    // infinite.
    const std::vector<Case> cases = {
        {"rods not raised for the lowering",
         [&](CourseData& c) { each(c, [](PropData& p) { if (p.name.find("kw_barriers_rod") == 0) p.pos.y -= 0.4f; }); },
         "barrier rod"},
        {"cone on the path",
         [&](CourseData& c) {
             PropData extra;
             extra.name = "cone_01 (99)";
             // The error starts with the prop's place, so a prop added by hand needs one for the
             // message to be recognised.
             extra.place = "/props/extra";
             extra.shape = Shape::Cone;
             extra.size = {0.4f, 0.75f, 0.4f};
             extra.tag = "fail";
             extra.collider = ColliderKind::Box;
             extra.boxSize = extra.size;
             // Half the height of 0.75, so the box stands on the ground instead of being sunk
             // halfway into it.
             extra.boxCenter = {0, 0.375f, 0};
             // Path points are flat, and their y is the z of the world. The cone stands right on
             // point 3, hence the 0.00 m in the message.
             extra.pos = {c.path[3].pos.x, 0, c.path[3].pos.y};
             c.props.push_back(extra);
         },
         "/props/extra: only 0.00 m"},
        {"no wait before a gate",
         [&](CourseData& c) {
             for (auto& p : c.path) p.waitFor.clear();
         },
         "without waiting"},
        {"pole that sinks too briefly",
         [&](CourseData& c) { each(c, [](PropData& p) { if (p.moveup) p.movedownpoint = -2.5f; }); },
         "stays down 1.55 s"},
        {"pole that never sinks",
         [&](CourseData& c) { each(c, [](PropData& p) { if (p.moveup) p.movedownpoint = 0.5f; }); },
         "never sinks"},
        {"path stops short of the end point",
         [&](CourseData& c) {
             // Moves the last point back to the middle of the final leg. The direction of that leg
             // stays the same, so only its length is at fault.
             auto& last = c.path.back();
             auto& before = c.path[c.path.size() - 2];
             last.pos = before.pos + (last.pos - before.pos) * 0.5f;
         },
         "ends short of the end point"},
        {"cone_04 collider not authored smaller",
         [&](CourseData& c) { each(c, [](PropData& p) { if (p.name.find("cone_04") == 0) p.boxSize = p.size; }); },
         "does not fit the mesh"},
        {"path point a hundred million metres out",
         [&](CourseData& c) { c.path.back().pos.y = 1e8f; }, "from the course centre"},
        {"path point at the edge of what a float holds",
         [&](CourseData& c) { c.path[1].pos.x = -3e38f; }, "/path/1: more than"},
        {"no path", [&](CourseData& c) { c.path.clear(); }, "/path: no path"},
        {"bay too short for the longest car", [&](CourseData& c) { c.bay.size.y = 4; }, "cannot hold the biggest car"},
        {"bay beside the path's end", [&](CourseData& c) { c.bay.centre.x += 20; }, "ends outside the parking bay"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts from a fresh copy, so the faults don't add up from one case to the
        // next.
        CourseData c = good;
        k.spoil(c);
        const CheckReport r = checkCourse(c);
        bool found = false;
        // One fault may bring several errors, so it is enough that one of them contains the
        // expected text.
        for (const auto& e : r.errors) found = found || e.find(k.error) != std::string::npos;
        EXPECT_TRUE(found) << (r.errors.empty() ? std::string("no errors") : r.errors.front());
    }
}

}  // namespace
