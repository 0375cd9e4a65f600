#include "content/CourseBuilder.h"

#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "gameplay/ParkingBay.h"
#include "platform/FileSystem.h"
#include "platform/Meshes.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "props/checkColliders.h"
#include "props/moveup.h"
#include "props/plank.h"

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

Color colourOf(const std::string& name) {
    static const std::map<std::string, Color> palette{
        {"orange", {0.95f, 0.45f, 0.08f, 1}}, {"red", {0.8f, 0.1f, 0.08f, 1}},     {"white", {0.93f, 0.93f, 0.93f, 1}},
        {"yellow", {0.95f, 0.8f, 0.1f, 1}},   {"green", {0.2f, 0.7f, 0.25f, 1}},   {"blue", {0.2f, 0.35f, 0.8f, 1}},
        {"grey", {0.5f, 0.5f, 0.52f, 1}},     {"concrete", {0.68f, 0.67f, 0.63f, 1}}, {"asphalt", {0.25f, 0.26f, 0.28f, 1}},
    };
    auto it = palette.find(name);
    return it == palette.end() ? Color{0.7f, 0.7f, 0.7f, 1} : it->second;
}

MaterialRef materialFor(const std::string& colour) {
    static std::map<std::string, MaterialRef> made;
    auto& m = made[colour];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = colour.empty() ? "prop" : colour;
        m->colour = colourOf(colour);
    }
    return m;
}

// One mesh per shape and size, shared by every prop that shows it.
MeshRef meshFor(Shape shape, Vec3 size) {
    static std::map<std::tuple<int, float, float, float>, MeshRef> made;
    auto& m = made[{int(shape), size.x, size.y, size.z}];
    if (m) return m;
    Mesh mesh;
    const Mat4 squash = glm::scale(Mat4(1.0f), Vec3(1, 1, size.z / size.x));
    switch (shape) {
    case Shape::Box: mesh = meshes::box(size); break;
    case Shape::Cone:
        mesh = meshes::transformed(meshes::frustum(size.x * 0.5f, size.x * 0.08f, size.y, 16), squash);
        break;
    case Shape::Cylinder:
        mesh = meshes::transformed(meshes::cylinder(size.x * 0.5f, size.y, 16), squash);
        break;
    case Shape::Empty: break;
    }
    mesh.computeBounds();
    m = std::make_shared<const Mesh>(std::move(mesh));
    return m;
}

// The course ground: tarmac, a tile every 5 m whatever its size.
MaterialRef groundMaterial(Vec3 size) {
    static std::map<std::pair<float, float>, MaterialRef> made;
    auto& m = made[{size.x, size.z}];
    if (!m) {
        m = std::make_shared<Material>();
        m->name = "Ground";
        m->colour = {1, 1, 1, 1};
        m->mainTexture = "tarmac";
        m->mainTextureScale = {size.x / 5.0f, size.z / 5.0f};
    }
    return m;
}

void buildProp(SceneObject& parent, const PropData& p, SceneObject*& endPoint) {
    SceneObject& o = createObject(p.name, &parent);
    o.setLocalPosition(p.pos);
    if (p.yaw != 0) o.setLocalRotation(quatFromEuler({0, p.yaw, 0}));
    o.setLocalScale(p.scale);
    if (!p.tag.empty()) o.setTag(p.tag);
    if (p.tag == "EndPoint") endPoint = &o;
    if (!p.active) o.setActive(false);
    if (p.shape != Shape::Empty) {
        auto& r = o.add<MeshRenderer>();
        r.mesh = meshFor(p.shape, p.size);
        bool ground = p.name == "Ground" && p.shape == Shape::Box;
        r.setSharedMaterial(ground ? groundMaterial(p.size) : materialFor(p.colour));
    }
    if (p.collider == ColliderKind::Box) {
        auto& box = o.add<BoxCollider>();
        box.setSize(p.boxSize);
        box.setCenter(p.boxCenter);
        if (p.trigger) box.setTrigger(true);
    } else if (p.collider == ColliderKind::Mesh) {
        o.add<MeshCollider>();
    }
    if (p.moveup) {
        auto& m = o.add<moveup>();
        m.movedownpoint = p.movedownpoint;
        m.delay = p.delay;
    }
    if (p.plank) o.add<plank>();
    if (p.checkColliders) o.add<checkColliders>();
    for (const auto& c : p.children) buildProp(o, c, endPoint);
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

Pose startPose(int level) {
    Pose pose;
    if (level < 1 || level > kLevelCount) return pose;
    Cache& c = cache();
    if (!c.indexRead) {
        const std::string index = courseDirectory() + "/" + kCourseIndexFile;
        c.index = parseCourseIndex(readData(index), index, kLevelCount);
        c.indexRead = true;
    }
    const StartPose& s = c.index[size_t(level - 1)];
    pose.position = s.pos;
    pose.rotation = quatFromEuler({0, s.yaw, 0});
    return pose;
}

void buildCourse(SceneObject& parent, const CourseData& course) {
    SceneObject* endPoint = nullptr;
    for (const auto& p : course.props) buildProp(parent, p, endPoint);
    if (!endPoint) return;
    // The bay in the end point's own frame, so it follows wherever the course stands.
    auto yawOf = [](const SceneObject& o) {
        const Vec3 f = o.forward();
        return std::atan2(f.x, f.z) * 57.29577951f;
    };
    const Vec3 world = parent.rotation() * Vec3(course.bay.centre.x, 0, course.bay.centre.y) + parent.position();
    const Vec3 local = glm::inverse(endPoint->rotation()) * (world - endPoint->position());
    auto& bay = endPoint->add<ParkingBay>();
    bay.bay.centre = {local.x, local.z};
    bay.bay.size = course.bay.size;
    bay.bay.yaw = course.bay.yaw + yawOf(parent) - yawOf(*endPoint);
}

void attachCourse(SceneObject& course, int level) {
    course.setDeferredContent([level](SceneObject& c) { buildCourse(c, courseData(level)); });
}

}  // namespace ts::content
