#pragma once
// A course as data: the props of one level, its start pose and the way through it.
// Read from and written to JSON; no engine needed, so the generator, the validator
// and the game share it.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "props/EName.h"

namespace ts::content {

// A course file that cannot be used. what() is "FILE: PLACE: REASON", PLACE being a
// JSON pointer into the file (or "line L, column C" for a syntax error).
class CourseError : public std::runtime_error {
public:
    CourseError(const std::string& file, const std::string& place, const std::string& reason)
        : std::runtime_error(file + ": " + (place.empty() ? std::string("/") : place) + ": " + reason),
          file_(file), place_(place.empty() ? "/" : place), reason_(reason) {}
    const std::string& file() const { return file_; }
    const std::string& place() const { return place_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_, place_, reason_;
};

// The mesh a prop shows. Sizes are full sizes in the prop's own space.
enum class Shape {
    Empty,     // no mesh
    Box,       // centred on the origin
    Cone,      // traffic cone: base disc of diameter size.x at y = 0, height size.y
    Cylinder,  // upright, centred on the origin, diameter size.x, height size.y
};

enum class ColliderKind { None, Box, Mesh };

struct PropData {
    std::string name;
    std::string place;  // where it is in its file, for messages
    Shape shape = Shape::Empty;
    glm::vec3 size{1.0f};
    std::string colour;
    std::string tag;  // empty: untagged
    glm::vec3 pos{0.0f};  // local, relative to the parent prop (or the course)
    float yaw = 0;        // degrees about +Y
    glm::vec3 scale{1.0f};
    bool active = true;

    ColliderKind collider = ColliderKind::None;
    glm::vec3 boxSize{0.0f};    // box collider size (own space)
    glm::vec3 boxCenter{0.0f};  // box collider centre (own space)
    bool trigger = false;

    // Game components on the prop.
    bool checkColliders = false;
    bool plank = false;
    bool moveup = false;
    float movedownpoint = 0, delay = 0;

    std::vector<PropData> children;
};

struct PathPoint {
    glm::vec2 pos{0.0f};  // x, z of the car's origin
    bool reverse = false;  // the leg ending here is driven backwards
    std::string waitFor;   // moving gate to wait for at this point
};

// The bay the car parks in: a rectangle on the ground in course coordinates. `size` is
// (across, along); `yaw` (degrees about +Y) is the way a car parked nose first faces.
struct BayData {
    glm::vec2 centre{0.0f};  // x, z
    glm::vec2 size{0.0f};
    float yaw = 0;
};

// A planar mirror of a course, drawn only (it changes nothing of how the car drives): a
// wet or icy patch on the ground that the car drives through, reflecting it and the props.
// `centre` and `yaw` as for the bay; `size` is (across, along), the patch's outline an
// irregular round shape inside that rectangle.
struct MirrorPatch {
    enum class Kind { Wet, Ice };
    Kind kind = Kind::Wet;
    glm::vec2 centre{0.0f};
    glm::vec2 size{0.0f};
    float yaw = 0;
};
// "wet" or "ice", as the files write them.
const char* mirrorKindName(MirrorPatch::Kind k);

// A course file without a "bay" gets one derived from its end point: as wide as the end
// point's marker (child 0; the end point itself when that has no mesh), from the end
// point's centre line back past the marker's far edge by this much.
constexpr float kBayRoomBehindMarker = 2.0f;

struct CourseData {
    std::string file;
    int level = 0;
    float difficulty = 0;  // 0 easiest .. 1 hardest, apart from the crash allowance
    float clearance = 0;   // designed room each side of the widest vehicle, metres
    glm::vec3 startPos{0.0f};
    float startYaw = 0;  // degrees about +Y; 0 faces +Z
    std::vector<PropData> props;
    std::vector<PathPoint> path;
    BayData bay;
    bool bayAuthored = false;  // read from the file rather than derived
    std::vector<MirrorPatch> mirrors;
    // The dressing the environment manager puts on this course (snow or forest); most
    // courses have none and keep their world setting's own look.
    std::optional<EName> environment;
};

// "Snow" or "Forest", as the files write them.
const char* environmentName(EName e);

// The fence round a course: a wall along each edge of its ground, just inside it, solid
// and tagged "fail" like any obstacle ("Boundary (1)" .. "(4)", their length along their
// own X). None for a course without a ground. Not written in course files: the driving
// scene and the course check both add it, so the check keeps it off the driving path.
std::vector<PropData> courseBoundary(const CourseData& c);
constexpr float kBoundaryHeight = 1.9f, kBoundaryInset = 0.4f;

// Mesh bounds of a prop in its own space (before scale).
void meshBounds(const PropData& p, glm::vec3& lo, glm::vec3& hi);

// Parses and checks the layout rules of a course; throws CourseError.
CourseData parseCourse(std::string_view text, const std::string& file);
// Reads a course file; throws CourseError (an unreadable file included).
CourseData loadCourseFile(const std::string& path);

// Visits every prop depth first, parents before children.
template <class F>
void forEachProp(std::vector<PropData>& props, F&& f) {
    for (auto& p : props) {
        f(p);
        forEachProp(p.children, f);
    }
}
template <class F>
void forEachProp(const std::vector<PropData>& props, F&& f) {
    for (const auto& p : props) {
        f(p);
        forEachProp(p.children, f);
    }
}

// File name of a level's course ("level007.json") and of the start pose index.
std::string courseFileName(int level);
constexpr const char* kCourseIndexFile = "index.json";

struct StartPose {
    glm::vec3 pos{0.0f};
    float yaw = 0;
    std::optional<EName> environment;  // the course's dressing, as its file says
};
// Reads the start pose index (level n at entry n-1) with the dressed levels; throws
// CourseError.
std::vector<StartPose> loadCourseIndex(const std::string& path, int levels);
std::vector<StartPose> parseCourseIndex(std::string_view text, const std::string& path, int levels);

}  // namespace ts::content
