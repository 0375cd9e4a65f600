// Courses turned into scene objects: built only when activated, and standing where
// the static check expects once the driving scene has adjusted them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include "content/CourseBuilder.h"
#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/LevelSelection.h"
#include "looks/SignArrow.h"
#include "platform/Physics.h"
#include "platform/Rendering.h"
#include "props/finditem.h"
#include "props/lookatcamera.h"
#include "props/moveup.h"
#include "props/plank.h"
#include "tests/support/TempDir.h"
#include "tools/coursedata/CourseCheck.h"
#include "tween/TweenSystem.h"

namespace fs = std::filesystem;
using namespace ts;
using namespace ts::content;

namespace {

constexpr double kDt = 1.0 / 64;

struct Builder : ::testing::Test {
    Runtime rt;
    std::unique_ptr<PhysicsWorld> physics;
    Builder() {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        TweenSystem::install(rt);
        physics = PhysicsWorld::install(rt);
    }
    void runFor(double seconds) {
        const double end = rt.time() + seconds;
        while (rt.time() + 1e-9 < end) rt.frame(kDt);
    }
};

int countAll(const SceneObject& o) {
    int n = 1;
    for (auto* c : o.children()) n += countAll(*c);
    return n;
}

TEST_F(Builder, CoursesAreBuiltOnlyWhenActivated) {
    auto& container = createObject("Courses");
    container.setActive(false);
    std::vector<SceneObject*> courses;
    for (int n = 1; n <= kLevelCount; ++n) {
        auto& c = createObject("Course" + std::to_string(n), &container);
        c.setActive(false);
        attachCourse(c, n);
        courses.push_back(&c);
    }
    rt.frame(kDt);
    EXPECT_EQ(courseFilesRead(), 0);
    for (auto* c : courses) EXPECT_EQ(c->childCount(), 0);

    container.setActive(true);  // the container alone builds nothing
    rt.frame(kDt);
    EXPECT_EQ(courseFilesRead(), 0);

    courses[6]->setActive(true);
    EXPECT_EQ(courseFilesRead(), 1);
    EXPECT_GT(courses[6]->childCount(), 3);
    for (int i = 0; i < kLevelCount; ++i) {
        if (i != 6) {
            EXPECT_EQ(courses[size_t(i)]->childCount(), 0);
        }
    }

    // What the contact rules and sensors rely on.
    SceneObject* end = findWithTag("EndPoint");
    ASSERT_NE(end, nullptr);
    EXPECT_GE(end->childCount(), 2);
    EXPECT_FALSE(end->child(1)->activeSelf());
    ASSERT_NE(end->get<BoxCollider>(), nullptr);
    EXPECT_FALSE(end->get<BoxCollider>()->trigger());
    EXPECT_NE(findObject("Ground"), nullptr);
    for (SceneObject* coin : findAllWithTag("coin")) EXPECT_TRUE(coin->get<BoxCollider>()->trigger());
    EXPECT_FALSE(findAllWithTag("fail").empty());
    for (SceneObject* o : findAllWithTag("fail")) EXPECT_NE(o->get<MeshRenderer>(), nullptr) << o->path();

    // Turning it off and on again builds nothing twice.
    int before = countAll(*courses[6]);
    courses[6]->setActive(false);
    courses[6]->setActive(true);
    EXPECT_EQ(countAll(*courses[6]), before);
    EXPECT_EQ(courseFilesRead(), 1);
}

// A collider group built active is built as its start would leave it; one built inactive
// is rebuilt as it first starts. Both end alike: one box fitted to each direct child's mesh
// (an inactive child keeps its own collider besides), none on the group or below, and a
// group inside the group ends as a group.
TEST_F(Builder, ColliderGroupsEndWithOneFittedBoxPerDirectChild) {
    const char* group = R"json({"name": "NAME", "kind": "empty", "checkColliders": true, "active": ACTIVE, "children": [
 {"name": "stand", "kind": "box", "size": [0.3, 1, 0.4], "pos": [1, 0.5, 0], "meshCollider": true,
  "children": [{"name": "reflector", "kind": "box", "size": [0.32, 0.08, 0.32], "box": true}]},
 {"name": "rod", "kind": "cylinder", "size": [0.2, 2, 0.2], "pos": [2, 1, 0], "box": [1, 1, 1]},
 {"name": "spare", "kind": "box", "size": [0.5, 0.5, 0.5], "pos": [3, 1, 0], "active": false, "box": [2, 2, 2]},
 {"name": "inner", "kind": "box", "size": [1, 1, 1], "pos": [4, 1, 0], "checkColliders": true, "box": true, "children": [
  {"name": "post", "kind": "box", "size": [0.25, 1.5, 0.25], "meshCollider": true}]}]})json";
    auto groupNamed = [&](const std::string& name, bool active) {
        std::string g = group;
        g.replace(g.find("NAME"), 4, name);
        g.replace(g.find("ACTIVE"), 6, active ? "true" : "false");
        return g;
    };
    const std::string text = R"json({"level": 1, "start": {"pos": [0, 0, 0]}, "path": [[0, 10]], "props": [
{"name": "Ground", "kind": "box", "size": [40, 0.2, 40], "pos": [0, -0.09, 0], "box": true},
{"name": "EndPoint", "kind": "box", "size": [3, 1, 0.6], "tag": "EndPoint", "pos": [0, 0.5, 11.6], "box": true,
 "children": [{"name": "EndMarker", "kind": "empty"}, {"name": "ArrivalEffect", "kind": "empty", "active": false}]},
)json" + groupNamed("Built", true) + ",\n" + groupNamed("Later", false) + "]}";
    const CourseData course = parseCourse(text, "fixture.json");
    SceneObject& root = createObject("Course");
    buildCourse(root, course);

    // Boxes and mesh colliders of every object below a group, by path; a box by its size
    // once its object is active (a box made to fit is sized as it wakes).
    auto colliders = [](const SceneObject& g) {
        std::map<std::string, std::vector<std::string>> out;
        std::function<void(const SceneObject&, const std::string&)> walk = [&](const SceneObject& o, const std::string& at) {
            for (auto& c : o.components()) {
                if (auto* b = componentCast<BoxCollider>(c.get()))
                    out[at].push_back(!o.activeInHierarchy() ? "box"
                                                             : "box " + std::to_string(b->size().x) + " " +
                                                                   std::to_string(b->size().y));
                if (componentCast<MeshCollider>(c.get())) out[at].push_back("mesh");
            }
            for (const SceneObject* ch : o.children()) walk(*ch, at + "/" + ch->name());
        };
        walk(g, "");
        return out;
    };
    std::map<std::string, std::vector<std::string>> want{
        {"/stand", {"box 0.300000 1.000000"}},
        {"/rod", {"box 0.200000 2.000000"}},
        {"/spare", {"box", "box"}},
        {"/inner/post", {"box 0.250000 1.500000"}},  // a group in the group: its own box goes at its start
    };
    SceneObject& built = *root.findChild("Built");
    EXPECT_EQ(colliders(built), want) << "before its first frame";
    rt.frame(kDt);
    EXPECT_EQ(colliders(built), want);

    SceneObject& later = *root.findChild("Later");
    later.setActive(true);
    rt.frame(kDt);  // its start rebuilds it; what it replaced goes at the end of the frame
    EXPECT_EQ(colliders(later), want);
    EXPECT_EQ(colliders(built), want);

    // The inactive child's own box stays; the one made to fit takes its mesh's size.
    want["/spare"] = {"box 2.000000 2.000000", "box 0.500000 0.500000"};
    for (SceneObject* g : {&built, &later}) {
        g->findChild("spare")->setActive(true);
        EXPECT_EQ(colliders(*g), want) << g->name();
    }
}

TEST_F(Builder, StartPosesComeFromTheIndexAlone) {
    for (int n : {1, 50, 100}) {
        Pose p = startPose(n);
        EXPECT_EQ(courseFilesRead(), 0);
        const CourseData& c = courseData(n);
        EXPECT_LT(glm::distance(p.position, c.startPos), 0.01f);
        Vec3 fwd = p.rotation * Vec3(0, 0, 1);
        float yaw = glm::radians(c.startYaw);
        EXPECT_NEAR(fwd.x, std::sin(yaw), 1e-4f);
        EXPECT_NEAR(fwd.z, std::cos(yaw), 1e-4f);
        setCourseDirectory(TS_COURSE_DIR);
    }
    Pose none = startPose(0);
    EXPECT_EQ(none.position, Vec3(0.0f));
}

TEST_F(Builder, AutopilotPathFollowsTheCourse) {
    const CourseData& c = courseData(60);
    const vehicle::AutopilotPath& path = autopilotPath(60);
    ASSERT_EQ(path.points.size(), c.path.size());
    bool reverse = false, waits = false;
    for (size_t i = 0; i < c.path.size(); ++i) {
        EXPECT_EQ(path.points[i].position, Vec3(c.path[i].pos.x, 0, c.path[i].pos.y));
        EXPECT_EQ(path.points[i].reverse, c.path[i].reverse);
        EXPECT_EQ(path.points[i].waitFor, c.path[i].waitFor);
        reverse = reverse || c.path[i].reverse;
        waits = waits || !c.path[i].waitFor.empty();
    }
    EXPECT_TRUE(reverse);
    EXPECT_TRUE(waits);
    EXPECT_EQ(&autopilotPath(60), &path);  // read once
}

TEST_F(Builder, BadCourseFileStopsLoadingWithFilePlaceAndReason) {
    const test::TempDir dir;
    fs::copy_file(fs::path(TS_COURSE_DIR) / courseFileName(3), dir / courseFileName(3));
    {
        std::ofstream out(dir / courseFileName(2));
        out << "{\"level\": 2, \"start\": {\"pos\": [0, 0, 0]}, \"path\": [[0, 5]], \"props\": []}";
    }
    setCourseDirectory(dir.path().string());
    const std::string file = (dir / courseFileName(2)).string();
    try {
        courseData(2);
        ADD_FAILURE() << "accepted";
    } catch (const CourseError& e) {
        EXPECT_EQ(std::string(e.what()), file + ": /props: no end point (a prop tagged \"EndPoint\")");
    }
    // A file that belongs to another level.
    fs::copy_file(dir / courseFileName(3), dir / courseFileName(4));
    try {
        courseData(4);
        ADD_FAILURE() << "accepted";
    } catch (const CourseError& e) {
        EXPECT_EQ(e.place(), "/level");
    }
    // And when the course is activated in a scene.
    auto& course = createObject("Course2");
    course.setActive(false);
    attachCourse(course, 2);
    EXPECT_THROW(course.setActive(true), CourseError);
}

// Runs the real fix-up pass on a live course and compares every prop with the
// check's model of it.
void expectAdjustedAsModelled(Builder& b, int level) {
    SCOPED_TRACE("level " + std::to_string(level));
    LevelSelection::Level_No = level;
    auto& course = createObject("Course");
    course.setActive(false);
    attachCourse(course, level);
    createObject("finditem").add<finditem>();
    course.setActive(true);
    b.runFor(0.05);
    // Before the pass: the poles are still standing where they were authored.
    b.runFor(0.2);

    CourseData model = adjusted(courseData(level));
    // After the course's own props: the fence round it, then the paint on its ground.
    for (const PropData& wall : courseBoundary(model)) model.props.push_back(wall);
    PropData paint;
    paint.name = "Markings";
    model.props.push_back(paint);
    // Then the signs over it (placed by their own test): drawn only, so none collides.
    std::function<PropData(const SceneObject&)> drawnOnly = [&](const SceneObject& o) {
        PropData p;
        p.name = o.name();
        p.pos = o.localPosition();
        for (const SceneObject* c : o.children()) p.children.push_back(drawnOnly(*c));
        return p;
    };
    if (const SceneObject* signs = course.findChild("Signs")) model.props.push_back(drawnOnly(*signs));
    int compared = 0;
    std::function<void(const std::vector<PropData>&, const SceneObject&, Mat4)> walk =
        [&](const std::vector<PropData>& props, const SceneObject& parent, Mat4 m) {
            ASSERT_EQ(int(props.size()), parent.childCount()) << parent.path();
            for (size_t i = 0; i < props.size(); ++i) {
                const PropData& p = props[i];
                const SceneObject& o = *parent.child(int(i));
                Mat4 local = glm::translate(Mat4(1.0f), p.pos) * glm::mat4_cast(quatFromEuler({0, p.yaw, 0})) *
                             glm::scale(Mat4(1.0f), p.scale);
                Mat4 world = m * local;
                ASSERT_EQ(o.name(), p.name);
                if (!p.moveup && !p.plank) {  // moving props have started moving
                    EXPECT_LT(glm::distance(o.position(), Vec3(world[3])), 2e-3f) << o.path();
                    EXPECT_LT(glm::distance(o.localScale(), p.scale), 1e-5f) << o.path();
                }
                auto* box = o.get<BoxCollider>();
                if (p.collider == ColliderKind::Box) {
                    ASSERT_NE(box, nullptr) << o.path();
                    EXPECT_LT(glm::distance(box->size(), p.boxSize), 1e-4f) << o.path();
                    EXPECT_LT(glm::distance(box->center(), p.boxCenter), 1e-4f) << o.path();
                } else if (o.activeInHierarchy()) {
                    EXPECT_EQ(box, nullptr) << o.path();
                    EXPECT_EQ(o.get<MeshCollider>() != nullptr, p.collider == ColliderKind::Mesh) << o.path();
                }
                if (p.moveup) {
                    EXPECT_EQ(o.tag(), "pole");
                }
                ++compared;
                walk(p.children, o, world);
            }
        };
    walk(model.props, course, Mat4(1.0f));
    EXPECT_GT(compared, 20);
    destroy(course);
    destroy(*findObject("finditem"));
    b.rt.frame(kDt);
}

TEST(CourseModel, LowersBarriersInTheSameLevelsAsTheGame) {
    for (int level = 0; level <= kLevelCount; ++level)
        EXPECT_EQ(barriersLowered(level), finditem::barriersLowered(level)) << "level " << level;
}

bool hasRodsAndPlanks(const CourseData& c) {
    bool rods = false, planks = false;
    forEachProp(c.props, [&](const PropData& p) {
        rods = rods || p.name.find("kw_barriers_rod") == 0;
        planks = planks || p.plank;
    });
    return rods && planks;
}

TEST_F(Builder, FixupsLandPropsWhereTheCheckExpects) {
    // One level where the barriers are lowered and one where they are not, both with
    // barriers and planks in them.
    int lowered = 0, kept = 0;
    for (int level = 10; level <= kLevelCount && !(lowered && kept); ++level) {
        int& slot = barriersLowered(level) ? lowered : kept;
        if (!slot && hasRodsAndPlanks(courseData(level))) slot = level;
    }
    ASSERT_TRUE(lowered && kept);
    for (int level : {lowered, kept}) expectAdjustedAsModelled(*this, level);
}

}  // namespace

TEST(SignArrow, PointsAsARoadSignFromTheEyesHeading) {
    const Quat ahead{1, 0, 0, 0};  // looking along +Z
    const Quat east = quatFromEuler({0, 90, 0}), down = quatFromEuler({90, 0, 0}), tilted = quatFromEuler({25, 0, 0});
    struct Case {
        const char* what;
        Quat eye;
        Vec3 to;
        float degrees;
    } cases[] = {
        {"on ahead", ahead, {0, 0, 10}, 90},
        {"to the right", ahead, {5, 0, 0}, 0},
        {"to the left", ahead, {-5, 0, 0}, 180},
        {"back behind", ahead, {0, 0, -10}, -90},
        {"below", ahead, {0, -4, 0}, -90},
        {"ahead and right", ahead, {3, 0, 3}, 45},
        {"ahead of an eye looking along +X", east, {10, 0, 0}, 90},
        {"+Z is on the left of that eye", east, {0, 0, 10}, 180},
        {"a pitched eye keeps ahead up", tilted, {0, 0, 10}, 90},
        {"an eye looking straight down: the view's top is ahead", down, {0, 0, 10}, 90},
        {"the same place keeps the last angle", ahead, {0, 0, 0}, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SignArrow::signAngle(c.eye, {0, 0, 0}, c.to, 33), c.degrees, 1e-3f);
    }
}

TEST_F(Builder, SignsFaceTheCameraAndPointOnWithoutCollidingOrBeingBuiltHeadless) {
    auto& eye = createObject("cameracar");
    eye.setTag("MainCamera");
    eye.add<Camera>();
    auto& course = createObject("Course12");
    course.setActive(false);
    attachCourse(course, 12);
    course.setActive(true);
    SceneObject* signs = course.findChild("Signs");
    ASSERT_NE(signs, nullptr);
    SceneObject* level = signs->findChild("LevelSign");
    SceneObject* bay = signs->findChild("BaySign");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(bay, nullptr);
    ASSERT_NE(signs->findChild("WaySign0"), nullptr);
    // Over the way out of the start, high over the car, and over the bay.
    const CourseData& data = courseData(12);
    const float yaw = glm::radians(data.startYaw);
    const Vec3 ahead = level->position() - data.startPos;
    EXPECT_GT(glm::dot(Vec2(ahead.x, ahead.z), Vec2(std::sin(yaw), std::cos(yaw))), 5.0f);
    EXPECT_GT(level->position().y, 3.5f);
    EXPECT_NEAR(glm::distance(Vec2(bay->position().x, bay->position().z), data.bay.centre), 0, 1e-3f);
    for (SceneObject* s : signs->children()) {
        SCOPED_TRACE(s->name());
        EXPECT_NE(s->get<lookatcamera>(), nullptr);
        // Drawn only: nothing to hit, no geometry until drawn.
        EXPECT_TRUE(s->getAll<Collider>().empty());
        for (SceneObject* part : {s, s->childCount() ? s->child(0) : s}) {
            EXPECT_TRUE(part->getAll<Collider>().empty());
            auto* r = part->get<MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->mesh, nullptr);
            EXPECT_TRUE(bool(r->prepare));
        }
    }

    // The camera turns; the signs turn with it as it draws them and each arrow points on
    // at its target.
    Camera& cam = *eye.get<Camera>();
    for (float turn : {0.0f, 70.0f, 200.0f}) {
        SCOPED_TRACE(turn);
        eye.setPosition(level->position() + Vec3(0, -2, -12));
        eye.setRotation(quatFromEuler({12, turn, 0}));
        rt.frame(kDt);
        for (SceneObject* s : signs->children()) {
            s->get<lookatcamera>()->beforeRender(cam);
            if (SceneObject* head = s->findChild("Arrow")) head->get<SignArrow>()->beforeRender(cam);
        }
        for (SceneObject* s : signs->children()) {
            EXPECT_NEAR(std::abs(glm::dot(s->rotation(), eye.rotation())), 1, 1e-4f) << s->name();
            if (SceneObject* head = s->findChild("Arrow")) {
                const auto* arrow = head->get<SignArrow>();
                const Vec3 pointing = head->rotation() * Vec3(1, 0, 0);
                const float want = SignArrow::signAngle(eye.rotation(), head->position(), arrow->target, 0);
                const Vec3 expect = eye.rotation() * Vec3(std::cos(glm::radians(want)), std::sin(glm::radians(want)), 0);
                EXPECT_NEAR(glm::distance(pointing, expect), 0, 1e-3f) << s->name();
            }
        }
    }
    // The bay's arrow points down into it from any heading.
    const auto* down = bay->findChild("Arrow")->get<SignArrow>();
    EXPECT_LT(down->target.y, bay->position().y - 3);
    EXPECT_NEAR(SignArrow::signAngle(eye.rotation(), bay->position(), down->target, 0), -90, 1e-3f);
}
