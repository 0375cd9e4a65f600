// The courses as their files give them: each level's course and the built-in driver's way
// through it, read on first use and kept, and the start pose index.
#include "content/CourseBuilder.h"

#include <map>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace ts::content {

namespace {

struct Cache {
    std::string dir;  // empty: the data folder's courses/, looked up on first use
    std::map<int, CourseData> courses;
    std::map<int, vehicle::AutopilotPath> paths;
    std::vector<StartPose> index;
    bool indexRead = false;
    int filesRead = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

// A course file's text, through the platform's file system (an app package on a phone).
std::string readData(const std::string& file) {
    std::string text, why;
    if (!fileSystem().readFile(file, text, why)) throw CourseError(file, "/", why);
    return text;
}

std::string fileOf(int level) { return courseDirectory() + "/" + courseFileName(level); }

}  // namespace

void setCourseDirectory(std::string dir) {
    Cache& c = cache();
    c = Cache{};
    c.dir = std::move(dir);
}

const std::string& courseDirectory() {
    Cache& c = cache();
    if (c.dir.empty()) c.dir = (contentFolder() / "courses").string();
    return c.dir;
}

int courseFilesRead() { return cache().filesRead; }

const CourseData& courseData(int level) {
    Cache& c = cache();
    auto it = c.courses.find(level);
    if (it != c.courses.end()) return it->second;
    const std::string file = fileOf(level);
    if (level < 1 || level > kLevelCount)
        throw CourseError(file, "/", "there is no level " + std::to_string(level));
    ++c.filesRead;
    CourseData data = parseCourse(readData(file), file);
    if (data.level != level)
        throw CourseError(file, "/level", "course is for level " + std::to_string(data.level) + ", not " +
                                              std::to_string(level));
    return c.courses.emplace(level, std::move(data)).first->second;
}

const vehicle::AutopilotPath& autopilotPath(int level) {
    Cache& c = cache();
    auto it = c.paths.find(level);
    if (it != c.paths.end()) return it->second;
    vehicle::AutopilotPath path;
    for (const PathPoint& p : courseData(level).path)
        path.points.push_back({Vec3(p.pos.x, 0, p.pos.y), p.reverse, p.waitFor});
    return c.paths.emplace(level, std::move(path)).first->second;
}

namespace {
// Level n's entry of the start pose index (1..100), read on first use.
const StartPose& indexEntry(int level) {
    Cache& c = cache();
    if (!c.indexRead) {
        const std::string index = courseDirectory() + "/" + kCourseIndexFile;
        c.index = parseCourseIndex(readData(index), index, kLevelCount);
        c.indexRead = true;
    }
    return c.index[size_t(level - 1)];
}
}  // namespace

Pose startPose(int level) {
    Pose pose;
    if (level < 1 || level > kLevelCount) return pose;
    const StartPose& s = indexEntry(level);
    pose.position = s.pos;
    pose.rotation = quatFromEuler({0, s.yaw, 0});
    return pose;
}

std::optional<EName> levelEnvironment(int level) {
    if (level < 1 || level > kLevelCount) return std::nullopt;
    return indexEntry(level).environment;
}

}  // namespace ts::content
