// Writes the 100 courses and their start pose index, or checks a folder of them.
//   coursegen [--out DIR]      generate (default: the game's content/courses)
//   coursegen --check [DIR]    parse and check every course in DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "tools/coursedata/CourseCheck.h"
#include "tools/coursedata/CourseGen.h"

namespace fs = std::filesystem;
using namespace ts::content;

namespace {

// Drives three modes from one command line: write a full set of courses with their index, check a
// folder of such files, or print a single attempt. The writing and checking loops both run levels
// 1 to kLevels, so this count fixes which files are written and which must exist. Each mode
// returns its exit status through main, where exceptions that escape it also become status 1.
constexpr int kLevels = 100;

// Binary mode keeps line endings as generated, so a level's file has the same bytes on every
// platform.
bool writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
    return bool(out);
}

// Stops at the first failure with earlier course files left on disk. An exception from
// generateCourse, when no seed passes, goes up to main.
int generate(const fs::path& dir, bool verbose) {
    fs::create_directories(dir);
    std::vector<CourseData> courses;
    size_t bytes = 0;
    for (int level = 1; level <= kLevels; ++level) {
        GeneratedCourse g = generateCourse(level);
        if (!writeFile(dir / courseFileName(level), g.text)) {
            std::cerr << (dir / courseFileName(level)).string() << ": cannot write\n";
            return 1;
        }
        bytes += g.text.size();
        if (verbose)
            std::printf("level %3d: seed %d, %zu bytes, path %.0f m, %d gates, %d reverse legs, clearance %.2f m\n",
                        level, g.attempt, g.text.size(), double(g.report.pathLength), g.report.gates,
                        g.report.reverseLegs, double(g.report.minClearance));
        // Appending in loop order puts level 1 first, as courseIndexText expects. The move comes
        // last because it empties g.data.
        courses.push_back(std::move(g.data));
    }
    // The index goes last since it needs the start pose of every course.
    if (!writeFile(dir / kCourseIndexFile, courseIndexText(courses))) {
        std::cerr << (dir / kCourseIndexFile).string() << ": cannot write\n";
        return 1;
    }
    std::printf("wrote %d courses (%zu bytes) and %s to %s\n", kLevels, bytes, kCourseIndexFile, dir.string().c_str());
    return 0;
}

int check(const fs::path& dir) {
    int bad = 0;
    std::vector<StartPose> index;
    try {
        index = loadCourseIndex((dir / kCourseIndexFile).string(), kLevels);
    } catch (const CourseError& e) {
        std::cerr << e.what() << "\n";
        // The index stays empty here, which turns off the comparisons below while the courses
        // themselves are still checked.
        ++bad;
    }
    for (int level = 1; level <= kLevels; ++level) {
        const std::string file = (dir / courseFileName(level)).string();
        try {
            CourseData c = loadCourseFile(file);
            // Catches a course stored under another level's file name. Like the throws below, it
            // lands in this loop's catch, so the level counts as bad once and the next one still
            // runs.
            if (c.level != level) throw CourseError(file, "/level", "course is for level " + std::to_string(c.level));
            // Level n sits at index n - 1. A start 0.004 away from the indexed one passes, one
            // 0.02 away fails.
            if (!index.empty() && (glm::distance(index[size_t(level - 1)].pos, c.startPos) > 0.01f ||
                                   std::abs(index[size_t(level - 1)].yaw - c.startYaw) > 0.01f))
                throw CourseError(file, "/start", "differs from the start pose in " + std::string(kCourseIndexFile));
            if (!index.empty() && index[size_t(level - 1)].environment != c.environment)
                throw CourseError(file, "/environment", "differs from the dressing in " + std::string(kCourseIndexFile));
            CheckReport r = checkCourse(c);
            for (const auto& e : r.errors) std::cerr << file << ": " << e << "\n";
            // Counts courses, not errors: three errors in one file print three lines but add one.
            if (!r.ok()) ++bad;
            std::printf("level %3d: %s, path %.0f m, %d gates, clearance %.2f m\n", level, r.ok() ? "ok" : "FAILED",
                        double(r.pathLength), r.gates, double(r.minClearance));
        } catch (const CourseError& e) {
            std::cerr << e.what() << "\n";
            ++bad;
        }
    }
    std::printf("%d of %d courses pass\n", kLevels - bad, kLevels);
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Generates and checks the game's courses"};
    std::string out = TS_COURSE_DIR, checkDir;
    bool verbose = false;
    auto* outOpt = app.add_option("--out", out, "Folder to write the courses to");
    auto* checkOpt = app.add_option("--check", checkDir, "Check the courses in this folder instead")
                         ->expected(0, 1)
                         ->default_str(TS_COURSE_DIR);
    // Giving both options is a parse error.
    checkOpt->excludes(outOpt);
    app.add_flag("-v,--verbose", verbose, "One line per generated course");
    int tryLevel = 0, tryAttempt = 0;
    app.add_option("--try", tryLevel, "Print one attempt at this level with its check");
    app.add_option("--attempt", tryAttempt, "With --try: the seed number");
    // Returns from main itself on bad arguments or --help.
    CLI11_PARSE(app, argc, argv);
    try {
        // Tested first, so --try wins over --check and generating.
        if (tryLevel > 0) {
            GeneratedCourse g = generateAttempt(tryLevel, tryAttempt);
            // The course goes to stdout and the verdict to stderr, so redirecting stdout captures
            // just the course text.
            std::cout << g.text;
            for (const auto& e : g.report.errors) std::cerr << e << "\n";
            std::cerr << (g.report.ok() ? "ok" : "FAILED") << ", clearance " << g.report.minClearance << "\n";
            return g.report.ok() ? 0 : 1;
        }
        // Tests whether --check was given, as an empty checkDir can also mean it came without a
        // folder.
        if (*checkOpt) return check(checkDir.empty() ? fs::path(TS_COURSE_DIR) : fs::path(checkDir));
        return generate(out, verbose);
    } catch (const std::exception& e) {
        std::cerr << "coursegen: " << e.what() << "\n";
        return 1;
    }
}
