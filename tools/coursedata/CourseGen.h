#pragma once
// The seeded course generator: level n always gives the same bytes.
#include <string>
#include <vector>

#include "tools/coursedata/CourseCheck.h"

namespace ts::content {

struct GeneratedCourse {
    std::string text;    // the course file
    CourseData data;     // parsed back from `text`
    CheckReport report;  // the static check of it
    int attempt = 0;     // seeds tried before one passed the check
};

// Generates level n's course and checks it; the first seed whose course passes wins.
// Throws std::runtime_error when no seed passes.
GeneratedCourse generateCourse(int level, const FleetLimits& fleet = {});
// One seed's attempt at level n, checked but not retried.
GeneratedCourse generateAttempt(int level, int attempt, const FleetLimits& fleet = {});

// The start pose index of the given courses (level 1 first), with the dressed levels.
std::string courseIndexText(const std::vector<CourseData>& courses);

}  // namespace ts::content
