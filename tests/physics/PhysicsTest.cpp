#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Runtime.h"
#include "engine/physics/BulletAccess.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Physics.h"

using namespace ts;

namespace {

// Writes every report it hears as "receiver verb argument".
class Recorder : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void put(const char* verb, SceneObject& other) {
        if (log) log->push_back(object().name() + " " + verb + " " + other.name());
    }
    void contactBegin(SceneObject& o) override { put("begin", o); }
    void contactEnd(SceneObject& o) override { put("end", o); }
    void triggerEnter(SceneObject& o) override { put("enter", o); }
    void triggerStay(SceneObject& o) override { put("stay", o); }
    void triggerExit(SceneObject& o) override { put("exit", o); }
};

struct PhysicsFixture : ::testing::Test {
    Runtime rt;
    std::unique_ptr<PhysicsWorld> world;
    std::vector<std::string> log;

    PhysicsFixture() {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        world = PhysicsWorld::install(rt);
        world->setGravity({0, 0, 0});
    }

    void listen(SceneObject& o) { o.add<Recorder>().log = &log; }

    SceneObject& solid(const std::string& name, Vec3 pos, Vec3 size, SceneObject* parent = nullptr) {
        SceneObject& o = createObject(name, parent);
        o.setPosition(pos);
        o.add<BoxCollider>().setSize(size);
        return o;
    }

    SceneObject& zone(const std::string& name, Vec3 pos, Vec3 size) {
        SceneObject& o = solid(name, pos, size);
        o.get<BoxCollider>()->setTrigger(true);
        return o;
    }

    // A body with one child collider named "Body".
    SceneObject& car(const std::string& name, Vec3 pos, Vec3 size = Vec3(1.0f)) {
        SceneObject& o = createObject(name);
        o.setPosition(pos);
        auto& rb = o.add<Rigidbody>();
        rb.linearDamping = rb.angularDamping = 0;
        solid("Body", pos, size, &o);
        return o;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(Time::fixedStep);
    }

    int count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
    std::vector<std::string> without(const std::string& verb) const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.find(" " + verb + " ") == std::string::npos) out.push_back(l);
        return out;
    }
};

using Lines = std::vector<std::string>;

// ---- contacts ----

TEST_F(PhysicsFixture, MultiColliderBodyReportsOncePerObjectPair) {
    SceneObject& c = createObject("car");
    auto& rb = c.add<Rigidbody>();
    rb.linearDamping = 0;
    solid("L", {0, 0, -0.6f}, Vec3(1.0f), &c);
    solid("R", {0, 0, 0.6f}, Vec3(1.0f), &c);
    listen(c);
    SceneObject& wall = solid("wall", {3, 0, 0}, {1, 4, 4});
    listen(wall);
    rb.setVelocity({2, 0, 0});
    frames(75);
    EXPECT_EQ(log, (Lines{"car begin wall"}));
    EXPECT_EQ(world->touchingPairs(), 2u);  // both colliders touch, one report
    EXPECT_NEAR(c.position().x, 2.0f, 0.05f);
    rb.setVelocity({-2, 0, 0});
    frames(20);
    EXPECT_EQ(log, (Lines{"car begin wall", "car end wall"}));
}

TEST_F(PhysicsFixture, ContactArgumentIsOtherBodyOrColliderObject) {
    struct Case {
        bool otherHasBody;
        Lines expected;
    };
    for (const Case& k : {Case{false, {"car begin panel"}},
                          Case{true, {"car begin other", "other begin car"}}}) {
        log.clear();
        SceneObject& c = car("car", {0, 0, 0});
        listen(c);
        SceneObject& other = createObject("other");
        other.setPosition({3, 0, 0});
        if (k.otherHasBody) other.add<Rigidbody>().setMass(100);
        solid("panel", {3, 0, 0}, {1, 2, 2}, &other);
        listen(other);
        c.get<Rigidbody>()->setVelocity({2, 0, 0});
        frames(60);
        EXPECT_EQ(log, k.expected) << "other has body: " << k.otherHasBody;
        destroy(c);
        destroy(other);
        frames(1);
    }
}

// A car pressed against a wall while sliding along it, easing off now and then so that
// it comes a few millimetres away before pressing again: one contact from start to end.
TEST_F(PhysicsFixture, ScrapeAlongWallIsOneContact) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    solid("wall", {1.0f, 0, 6}, {1, 3, 16});
    auto* rb = c.get<Rigidbody>();
    float farthest = 0;
    for (int f = 0; f < 100; ++f) {  // 2 s
        bool ease = f % 10 >= 6 && f % 10 <= 8;
        rb->addForce({ease ? -4.0f : 10.0f, 0, 8});
        frames(1);
        farthest = std::max(farthest, 0.5f - (c.position().x + 0.5f));
    }
    EXPECT_EQ(log, (Lines{"car begin wall"}));
    EXPECT_GT(farthest, 0.003f);  // it really came off the wall in between
    EXPECT_GT(c.position().z, 2.5f);
}

// ---- triggers ----

TEST_F(PhysicsFixture, TriggerReportsGoToBodyRootAndToSensor) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& sensor = solid("frontcol", {0.9f, 0, 0}, {0.6f, 0.6f, 0.6f}, &c);
    sensor.get<BoxCollider>()->setTrigger(true);
    listen(sensor);
    SceneObject& coin = zone("coin", {4, 0, 0}, {0.5f, 0.5f, 0.5f});
    listen(coin);
    SceneObject& pole = solid("pole", {8, 0, 0}, {0.5f, 3, 3});
    listen(pole);
    auto* rb = c.get<Rigidbody>();
    for (int f = 0; f < 150; ++f) {
        rb->setVelocity({3, 0, 0});
        frames(1);
    }
    Lines core = without("stay");
    // Sensor and coin are both triggers: they never report to each other.
    EXPECT_EQ(count("frontcol enter coin"), 0);
    EXPECT_EQ(count("coin enter frontcol"), 0);
    // The car's solid collider passes the coin: the car root and the coin hear of it.
    EXPECT_EQ(count("car enter coin"), 1);
    EXPECT_EQ(count("coin enter Body"), 1);
    EXPECT_EQ(count("car exit coin"), 1);
    EXPECT_EQ(count("coin exit Body"), 1);
    EXPECT_GT(count("car stay coin"), 3);
    EXPECT_EQ(count("car stay coin"), count("coin stay Body"));
    // The sensor meets the pole first: only the sensor hears of it, not the car root.
    EXPECT_EQ(count("frontcol enter pole"), 1);
    EXPECT_GT(count("frontcol stay pole"), 0);
    EXPECT_EQ(count("car enter pole"), 0);
    EXPECT_EQ(count("car begin pole"), 1);
    auto at = [&](const std::string& l) { return std::find(log.begin(), log.end(), l) - log.begin(); };
    EXPECT_LT(at("car enter coin"), at("car exit coin"));
    EXPECT_LT(at("frontcol enter pole"), at("car begin pole"));
    EXPECT_EQ(core.back(), "car begin pole");
}

// The pole rule: solid until hit, then a trigger the car drives through, solid again
// once the car has left it.
class PoleRule : public Component {
public:
    std::vector<std::string>* log = nullptr;
    PhysicsWorld* world = nullptr;
    void put(const std::string& s) { log->push_back(std::to_string(world->steps()) + " " + s); }
    void contactBegin(SceneObject& o) override {
        put("begin " + o.name());
        o.get<BoxCollider>()->setTrigger(true);
    }
    void contactEnd(SceneObject& o) override { put("end " + o.name()); }
    void triggerEnter(SceneObject& o) override { put("enter " + o.name()); }
    void triggerExit(SceneObject& o) override {
        put("exit " + o.name());
        o.get<BoxCollider>()->setTrigger(false);
    }
};

TEST_F(PhysicsFixture, ColliderTurnedTriggerWhileTouchingEndsContactAndEnters) {
    SceneObject& c = car("car", {0, 0, 0});
    auto& rule = c.add<PoleRule>();
    rule.log = &log;
    rule.world = world.get();
    SceneObject& pole = solid("pole", {3, 0, 0}, {0.5f, 3, 3});
    auto* rb = c.get<Rigidbody>();
    for (int f = 0; f < 150; ++f) {
        rb->setVelocity({2, 0, 0});
        frames(1);
    }
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    auto step = [&](int i) { return std::stoi(log[size_t(i)]); };
    auto what = [&](int i) { return log[size_t(i)].substr(log[size_t(i)].find(' ') + 1); };
    EXPECT_EQ(what(0), "begin pole");
    EXPECT_EQ(what(1), "end pole");
    EXPECT_EQ(what(2), "enter pole");
    EXPECT_EQ(what(3), "exit pole");
    EXPECT_EQ(step(1), step(0) + 1);  // end and enter at the next step
    EXPECT_EQ(step(2), step(1));
    EXPECT_GT(c.position().x, 4.0f);  // drove through
    EXPECT_FALSE(pole.get<BoxCollider>()->trigger());
    // Solid again: backing into it is a contact once more.
    log.clear();
    for (int f = 0; f < 60; ++f) {
        rb->setVelocity({-2, 0, 0});
        frames(1);
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(what(0), "begin pole");
}

// A collider of a body turned into a trigger becomes a sensor of its own.
TEST_F(PhysicsFixture, BodyColliderTurnedTriggerBecomesASensor) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& nose = solid("Nose", {0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}, &c);
    listen(nose);
    solid("wall", {1.6f, 0, 0}, {1, 3, 3});
    frames(2);
    EXPECT_EQ(log, (Lines{"car begin wall"}));
    log.clear();
    nose.get<BoxCollider>()->setTrigger(true);
    frames(1);
    EXPECT_EQ(log, (Lines{"car end wall", "Nose enter wall"}));
    log.clear();
    nose.get<BoxCollider>()->setTrigger(false);
    frames(1);
    EXPECT_EQ(log, (Lines{"Nose exit wall", "car begin wall"}));
}

// ---- activation ----

TEST_F(PhysicsFixture, DeactivationReportsNothingAndContactsStartAfresh) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& wall = solid("wall", {1.0f, 0, 0}, {1, 3, 3});
    zone("area", {0, 0, 0}, {4, 4, 4});
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"car begin wall", "car enter area"}));
    log.clear();
    wall.setActive(false);
    frames(3);
    EXPECT_EQ(without("stay"), Lines{});
    wall.setActive(true);
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"car begin wall"}));
    log.clear();
    c.setActive(false);
    frames(3);
    EXPECT_EQ(log, Lines{});
    c.setActive(true);
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"car begin wall", "car enter area"}));
}

// Objects destroyed while touching report nothing as they go, and are forgotten: what
// comes in their place starts afresh. First the wall and the area go and the car stays,
// then everything goes at once.
TEST_F(PhysicsFixture, DestroyedObjectsReportNothingAndAreForgotten) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& wall = solid("wall", {1.0f, 0, 0}, {1, 3, 3});
    SceneObject& area = zone("area", {0, 0, 0}, {4, 4, 4});
    listen(area);
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"car begin wall", "car enter area", "area enter Body"}));
    log.clear();
    destroy(wall);
    destroy(area);
    frames(3);
    EXPECT_EQ(without("stay"), Lines{});
    solid("wall2", {1.0f, 0, 0}, {1, 3, 3});
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"car begin wall2"}));
    log.clear();
    for (SceneObject* o : rt.objects()) destroy(*o);
    frames(1);
    EXPECT_EQ(world->colliderCount(), 0u);
    SceneObject& again = car("again", {0, 0, 0});
    listen(again);
    solid("wall3", {1.0f, 0, 0}, {1, 3, 3});
    frames(2);
    EXPECT_EQ(without("stay"), (Lines{"again begin wall3"}));
}

TEST_F(PhysicsFixture, ReactivatedBodiesKeepVelocityAndKinematicFlag) {
    world->setGravity({0, -9.81f, 0});
    SceneObject& a = car("moving", {0, 10, 0});
    SceneObject& k = car("frozen", {5, 10, 0});
    a.get<Rigidbody>()->setVelocity({3, 0, 0});
    k.get<Rigidbody>()->setKinematic(true);
    k.get<BoxCollider>();  // none on the root; the child carries it
    frames(1);
    Vec3 v = a.get<Rigidbody>()->velocity();
    a.setActive(false);
    k.setActive(false);
    frames(10);
    EXPECT_EQ(a.get<Rigidbody>()->velocity(), v);
    a.setActive(true);
    k.setActive(true);
    float x = a.position().x;
    frames(10);
    EXPECT_NEAR(a.position().x - x, 3.0f * 0.2f, 1e-3f);
    EXPECT_LT(a.position().y, 10.0f);  // falling again
    EXPECT_TRUE(k.get<Rigidbody>()->kinematic());
    EXPECT_FLOAT_EQ(k.position().y, 10.0f);
    // Reshaping a collider of a moving body keeps its motion.
    Vec3 before = a.get<Rigidbody>()->velocity();
    a.findChild("Body")->get<BoxCollider>()->setSize({1.2f, 1, 1});
    frames(1);
    EXPECT_NEAR(a.get<Rigidbody>()->velocity().y, before.y - 9.81f * 0.02f, 1e-3f);
}

TEST_F(PhysicsFixture, ForceAddedBeforeTheFirstStepIsApplied) {
    SceneObject& c = car("car", {0, 0, 0});
    c.get<Rigidbody>()->setMass(2);
    c.get<Rigidbody>()->addForce({10, 0, 0});  // the body is not in Bullet yet
    frames(1);
    EXPECT_NEAR(c.get<Rigidbody>()->velocity().x, 10.0f / 2.0f * 0.02f, 1e-5f);
    frames(1);  // a force lasts one step
    EXPECT_NEAR(c.get<Rigidbody>()->velocity().x, 0.1f, 1e-5f);
}

// ---- transforms and shapes ----

TEST_F(PhysicsFixture, MovingStaticColliderFollowsItsTransform) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& pole = solid("pole", {0, 5, 0}, {1, 1, 1});
    // A write reaches the physics at once.
    auto hit = Physics::raycast({0, 20, 0}, {0, -1, 0}, 30);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &pole);
    EXPECT_NEAR(hit->point.y, 5.5f, 1e-3f);
    pole.setPosition({0, 8, 0});
    hit = Physics::raycast({0, 20, 0}, {0, -1, 0}, 30);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 8.5f, 1e-3f);
    // Sinking onto the car, like a tweened pole: a contact, and the car is pushed.
    for (int f = 0; f < 100; ++f) {
        pole.setPosition(pole.position() - Vec3(0, 0.08f, 0));
        frames(1);
    }
    EXPECT_EQ(count("car begin pole"), 1);
    EXPECT_LT(c.position().y, -0.5f);
}

TEST_F(PhysicsFixture, RuntimeBoxIsSizedToMeshAndScaled) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-1, 0, -2}, {1, 0, -2}, {1, 1, 2}, {-1, 1, 2}};
    mesh->computeBounds();
    SceneObject& prop = createObject("prop");
    prop.add<MeshRenderer>().mesh = mesh;
    prop.setLocalScale({2, 1, 1});
    auto& box = prop.add<BoxCollider>();
    EXPECT_EQ(box.size(), Vec3(2, 1, 4));
    EXPECT_EQ(box.center(), Vec3(0, 0.5f, 0));
    auto hit = Physics::raycast({10, 0.5f, 0}, {-1, 0, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 2.0f, 1e-3f);  // half width 1, scaled by 2
    hit = Physics::raycast({0, 5, 1.9f}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-3f);
    // A size set before the collider wakes is kept.
    SceneObject& later = createObject("later");
    later.setActive(false);
    later.add<MeshRenderer>().mesh = mesh;
    later.add<BoxCollider>().setSize({0.2f, 0.2f, 0.2f});
    later.setActive(true);
    EXPECT_EQ(later.get<BoxCollider>()->size(), Vec3(0.2f));
}

// The world looks only at what changed since its last sync: every kind of change a
// collider can go through still reaches Bullet, seen through a ray from above. Moving:
// the collider was moved in steps running first (a kinematic mover, as a tweened pole),
// whose plain moves take a shorter way to Bullet than its other changes.
void everyChangeReachesTheWorld(PhysicsFixture& f, bool moving) {
    SceneObject& yard = createObject("yard");
    SceneObject& group = createObject("group", &yard);
    SceneObject& box = f.solid("box", {0, 0, 0}, {1, 1, 1}, &group);
    for (int i = 0; i < 50; ++i) f.solid("still", {float(i) * 3 + 10, 0, 0}, {1, 1, 1});  // never touched
    if (moving) {
        for (float y : {0.5f, 1.0f, 0.0f}) {
            box.setLocalPosition({0, y, 0});
            f.frames(1);
        }
    }
    auto top = [&](uint32_t mask = ~0u) -> float {
        auto hit = Physics::raycast({0, 20, 0}, {0, -1, 0}, 40, mask);
        return hit && hit->object == &box ? hit->point.y : -100.0f;
    };
    struct Case { const char* what; std::function<void()> change; float top; uint32_t mask = ~0u; };
    Case cases[] = {
        {"as built", [] {}, 0.5f},
        {"it moves", [&] { box.setLocalPosition({0, 1, 0}); }, 1.5f},
        {"it moves back", [&] { box.setLocalPosition({0, 0, 0}); }, 0.5f},
        {"its grandparent moves", [&] { yard.setLocalPosition({0, 2, 0}); }, 2.5f},
        {"its parent grows", [&] { group.setLocalScale({1, 3, 1}); }, 3.5f},
        {"it is resized", [&] { box.get<BoxCollider>()->setSize({1, 2, 1}); }, 5.0f},
        {"its centre moves", [&] { box.get<BoxCollider>()->setCenter({0, 1, 0}); }, 8.0f},
        {"it changes layer", [&] { box.setLayer(9); }, -100.0f, ~(1u << 9)},
        {"it turns trigger", [&] { box.setLayer(0); box.get<BoxCollider>()->setTrigger(true); }, -100.0f},
        {"it turns solid again", [&] { box.get<BoxCollider>()->setTrigger(false); }, 8.0f},
        {"it leaves its parents", [&] { box.setParent(nullptr); }, 2.0f},
        {"after frames", [&] { f.frames(3); }, 2.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_NEAR(top(c.mask), c.top, 1e-3f);
    }
}

TEST_F(PhysicsFixture, EveryChangeOfAStaticColliderReachesTheWorld) { everyChangeReachesTheWorld(*this, false); }
TEST_F(PhysicsFixture, EveryChangeOfAMovingColliderReachesTheWorld) { everyChangeReachesTheWorld(*this, true); }

// A body added above static colliders takes them in; disabled, it leaves them static
// where they are. Who a thrown ball reports tells which: the body, or the collider's own
// object.
TEST_F(PhysicsFixture, BodiesTakeInAndLeaveTheCollidersBelowThem) {
    SceneObject& crate = createObject("crate");
    crate.setPosition({0, 3, 0});
    solid("part", {0, 3, 0}, {1, 1, 1}, &crate);
    frames(5);
    auto throwBall = [&](const char* name) {
        SceneObject& ball = car(name, {-4, 3, 0}, Vec3(0.5f));
        listen(ball);
        ball.get<Rigidbody>()->setVelocity({8, 0, 0});
        frames(60);
        destroy(ball);
        frames(1);
    };
    auto& rb = crate.add<Rigidbody>();
    rb.setKinematic(true);  // held still: only the sync can move the part into it
    throwBall("ball1");
    rb.setEnabled(false);
    throwBall("ball2");
    EXPECT_EQ(log, (Lines{"ball1 begin crate", "ball2 begin part"}));
}

// Static walls, a part of a body that stays and a whole body go in one frame: they have
// left the world before the first disable hook of that frame runs, and what stays plays on.
TEST_F(PhysicsFixture, ObjectsDestroyedTogetherLeaveTheWorldAtOnce) {
    struct LookAhead : Component {
        std::vector<std::string>* seen = nullptr;
        void onDisable() override {
            auto hit = Physics::raycast({-10, 0, 5}, {1, 0, 0}, 40);
            seen->push_back(hit ? hit->object->name() : "nothing");
        }
    };
    std::vector<std::string> seen;
    SceneObject& first = solid("first", {0, 0, 5}, {1, 1, 1});  // made first: its hook runs first
    first.add<LookAhead>().seen = &seen;
    SceneObject& second = solid("second", {3, 0, 5}, {1, 1, 1});
    SceneObject& c = car("car", {0, 0, 0});
    SceneObject& nose = solid("nose", {0.8f, 0, 0}, {0.6f, 0.6f, 0.6f}, &c);
    listen(c);
    SceneObject& other = car("other", {0, 0, -5});
    solid("wall", {4, 0, 0}, {1, 3, 3});
    frames(2);
    const size_t colliders = world->colliderCount(), bodies = world->bodyCount();
    destroy(first);
    destroy(second);
    destroy(nose);
    destroy(other);
    frames(1);
    EXPECT_EQ(seen, (Lines{"nothing"}));
    EXPECT_EQ(world->colliderCount(), colliders - 4);
    EXPECT_EQ(world->bodyCount(), bodies - 1);
    EXPECT_FALSE(Physics::raycast({0.8f, 5, 0}, {0, -1, 0}, 10));  // where the nose was
    ASSERT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10));
    EXPECT_EQ(Physics::raycast({0, 5, 0}, {0, -1, 0}, 10)->object->name(), "Body");
    c.get<Rigidbody>()->setVelocity({2, 0, 0});
    frames(100);
    EXPECT_EQ(log, (Lines{"car begin wall"}));
    EXPECT_NEAR(c.position().x, 3.0f, 0.05f);  // the body's half width from the wall's face
}

// Static boxes of one size (scale included) share one Bullet shape; each still collides
// at its own size, and those that stay keep theirs as the others go.
TEST_F(PhysicsFixture, EqualBoxesShareAShapeAndKeepTheirSizes) {
    SceneObject& a = solid("a", {0, 0, 0}, {1, 1, 1});
    SceneObject& b = solid("b", {5, 0, 0}, {1, 1, 1});
    SceneObject& tall = solid("tall", {10, 0, 0}, {1, 3, 1});
    SceneObject& scaled = solid("scaled", {15, 0, 0}, {0.5f, 1.5f, 0.5f});
    scaled.setLocalScale({2, 2, 2});  // the tall box's size in the world
    frames(1);
    auto shapeOf = [&](const SceneObject& o) -> const btCollisionShape* {
        const btCollisionObjectArray& all = world->bulletWorld()->getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i)
            if (Collider* c = bullet::colliderOf(all[i]); c && &c->object() == &o) return all[i]->getCollisionShape();
        return nullptr;
    };
    auto top = [](float x) {
        auto hit = Physics::raycast({x, 5, 0}, {0, -1, 0}, 10);
        return hit ? 5 - hit->distance : -99.0f;
    };
    ASSERT_NE(shapeOf(a), nullptr);
    EXPECT_EQ(shapeOf(a), shapeOf(b));
    EXPECT_NE(shapeOf(a), shapeOf(tall));
    EXPECT_EQ(shapeOf(tall), shapeOf(scaled));
    struct Case {
        float x, top;
    };
    const Case all[] = {{0, 0.5f}, {5, 0.5f}, {10, 1.5f}, {15, 1.5f}};
    for (const Case& k : all) EXPECT_NEAR(top(k.x), k.top, 1e-4f) << "x " << k.x;
    destroy(a);
    destroy(tall);
    frames(1);
    EXPECT_EQ(top(0), -99.0f);
    EXPECT_NEAR(top(5), 0.5f, 1e-4f);
    EXPECT_EQ(top(10), -99.0f);
    EXPECT_NEAR(top(15), 1.5f, 1e-4f);
}

TEST_F(PhysicsFixture, RaycastSkipsTriggersAndFiltersLayers) {
    SceneObject& c = car("car", {0, 0, 0});
    zone("zone", {2, 0, 0}, {1, 1, 1});
    SceneObject& near = solid("near", {4, 0, 0}, {1, 1, 1});
    near.setLayer(8);
    solid("far", {7, 0, 0}, {1, 1, 1});
    struct Case {
        Vec3 origin, dir;
        uint32_t mask;
        const char* hit;  // nullptr: nothing
        float distance;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, ~0u, "Body", 4.5f},     // a body's collider object
        {{1, 0, 0}, {1, 0, 0}, ~0u, "near", 2.5f},      // through the trigger
        {{1, 0, 0}, {1, 0, 0}, ~(1u << 8), "far", 5.5f},
        {{1, 0, 0}, {1, 0, 0}, ~0u, nullptr, 1.0f},     // too short
        {{1, 0, 0}, {-1, 0, 0}, ~0u, "Body", 0.5f},
    };
    (void)c;
    for (auto& k : cases) {
        auto hit = Physics::raycast(k.origin, k.dir, k.hit ? 20.0f : k.distance, k.mask);
        if (!k.hit) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit) << k.hit;
        EXPECT_EQ(hit->object->name(), k.hit);
        EXPECT_NEAR(hit->distance, k.distance, 1e-3f) << k.hit;
    }
}

// The camera's sphere meets only static colliders: a body, frozen or not, never stops it.
TEST_F(PhysicsFixture, SphereCastMeetsStaticCollidersOnly) {
    car("moving", {3, 0, 0});
    SceneObject& frozen = car("frozen", {0, 0, 3});
    frozen.get<Rigidbody>()->setKinematic(true);
    zone("zone", {-3, 0, 0}, {1, 1, 1});
    solid("wall", {6, 0, 0}, {1, 1, 1});
    solid("back", {0, 0, 6}, {1, 1, 1});
    frames(1);
    struct Case {
        Vec3 dir;
        const char* hit;  // nullptr: nothing
        float distance;
    };
    const Case cases[] = {
        {{1, 0, 0}, "wall", 5.25f},   // through the moving body
        {{0, 0, 1}, "back", 5.25f},   // through the kinematic one
        {{-1, 0, 0}, nullptr, 0},     // through the trigger
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hit ? c.hit : "nothing");
        auto hit = Physics::sphereCast({0, 0, 0}, 0.25f, c.dir, 10);
        ASSERT_EQ(bool(hit), c.hit != nullptr);
        if (!hit) continue;
        EXPECT_EQ(hit->object->name(), c.hit);
        EXPECT_NEAR(hit->distance, c.distance, 0.02f);
    }
}

TEST_F(PhysicsFixture, LayersThatDoNotCollidePassThrough) {
    world->setLayerCollision(3, 4, false);
    SceneObject& c = car("car", {0, 0, 0});
    c.setLayer(3);
    listen(c);
    SceneObject& wall = solid("wall", {3, 0, 0}, {1, 3, 3});
    wall.setLayer(4);
    for (int f = 0; f < 100; ++f) {
        c.get<Rigidbody>()->setVelocity({2, 0, 0});
        frames(1);
    }
    EXPECT_EQ(log, Lines{});
    EXPECT_GT(c.position().x, 3.5f);
}

// Freezing a car against what it touches (the end point rule) keeps the contact.
class FreezeOnContact : public Component {
public:
    void contactBegin(SceneObject&) override { sibling<Rigidbody>()->setKinematic(true); }
};

TEST_F(PhysicsFixture, FreezingOnContactKeepsTheContact) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    c.add<FreezeOnContact>();
    solid("end", {2, 0, 0}, {1, 2, 2});
    c.get<Rigidbody>()->setVelocity({3, 0, 0});
    frames(60);
    EXPECT_EQ(log, (Lines{"car begin end"}));
    EXPECT_EQ(c.get<Rigidbody>()->velocity(), Vec3(0.0f));
    float x = c.position().x;
    frames(10);
    EXPECT_FLOAT_EQ(c.position().x, x);
}

// A body frozen in flight stays a solid where it is, bears what lands on it, and falls
// once it is dynamic again.
TEST_F(PhysicsFixture, AFrozenBodyHoldsWhatLandsOnItAndFallsWhenFreed) {
    world->setGravity({0, -9.81f, 0});
    SceneObject& held = car("held", {0, 5, 0});
    SceneObject& crate = car("crate", {0, 8, 0});
    frames(2);
    held.get<Rigidbody>()->setKinematic(true);
    const Vec3 at = held.position();
    frames(120);
    EXPECT_EQ(held.position(), at);
    EXPECT_NEAR(crate.position().y, at.y + 1.0f, 0.05f);
    EXPECT_NEAR(glm::length(crate.get<Rigidbody>()->velocity()), 0.0f, 0.05f);
    held.get<Rigidbody>()->setKinematic(false);
    frames(30);
    EXPECT_LT(held.position().y, at.y - 1.0f);
    EXPECT_LT(crate.position().y, at.y);
}

TEST_F(PhysicsFixture, MeshCollidersFromTheRendererMesh) {
    world->setGravity({0, -9.81f, 0});
    // A static floor made of two triangles, and a body with a convex hull of a wedge.
    auto floor = std::make_shared<Mesh>();
    floor->positions = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    floor->indices = {0, 2, 1, 0, 3, 2};
    SceneObject& ground = createObject("ground");
    ground.add<MeshRenderer>().mesh = floor;
    ground.add<MeshCollider>();
    auto wedge = std::make_shared<Mesh>();
    wedge->positions = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 0.8f, 0}};
    SceneObject& w = createObject("wedge");
    w.setPosition({0, 2, 0});
    w.add<Rigidbody>();
    w.add<MeshRenderer>().mesh = wedge;
    w.add<MeshCollider>().convex = true;
    listen(w);
    frames(100);
    EXPECT_EQ(log, (Lines{"wedge begin ground"}));
    EXPECT_NEAR(w.position().y, 0.0f, 0.03f);  // resting on its base
    auto hit = Physics::raycast({3, 5, 3}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ground);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
}

// ---- order within a step ----

class Switcher : public Component {
public:
    SceneObject* onEnter = nullptr;  // entering it switches `victim` off
    SceneObject* victim = nullptr;
    void triggerEnter(SceneObject& o) override {
        if (&o == onEnter) victim->setActive(false);
    }
};

TEST_F(PhysicsFixture, ReportsInOneStepAreOrderedAndSkipSwitchedOffObjects) {
    SceneObject& c = car("car", {0, 0, 0});
    listen(c);
    SceneObject& wallA = solid("wallA", {0, 0, 0.995f}, {1, 1, 1});
    SceneObject& zoneA = zone("zoneA", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    SceneObject& wallB = solid("wallB", {10, 0, 0.995f}, {1, 1, 1});
    SceneObject& zoneB = zone("zoneB", {10, 0, 0}, {0.5f, 0.5f, 0.5f});
    SceneObject& big = zone("big", {5, 0, 0}, {14, 2, 0.4f});
    SceneObject& late = zone("late", {10, 0, -0.3f}, {0.5f, 0.5f, 0.5f});
    for (SceneObject* o : {&zoneA, &zoneB, &big, &late}) listen(*o);
    (void)wallA;
    (void)wallB;
    auto& sw = c.add<Switcher>();
    sw.onEnter = &zoneB;
    sw.victim = &late;
    frames(2);
    log.clear();
    c.setPosition({10, 0, 0});  // a teleport: leaves A, arrives at B, still in the big zone
    frames(1);
    EXPECT_EQ(log, (Lines{
                       "car end wallA", "car exit zoneA", "zoneA exit Body",      // ends and exits
                       "car begin wallB", "car enter zoneB", "zoneB enter Body",  // begins and enters
                       // "late" was switched off by the car's enter of zoneB: its reports are dropped
                       "car stay big", "big stay Body",                           // stays
                   }));
}

// ---- determinism ----

std::vector<float> runScene() {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto world = PhysicsWorld::install(rt);
    SceneObject& ground = createObject("ground");
    ground.add<BoxCollider>().setSize({50, 1, 50});
    ground.setPosition({0, -0.5f, 0});
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 5; ++i) {
        SceneObject& b = createObject("b" + std::to_string(i));
        b.setPosition({float(i) * 0.3f, 1.0f + float(i) * 1.1f, float(i) * 0.2f});
        b.setEulerAngles({float(i) * 17.0f, float(i) * 5.0f, 0});
        b.add<Rigidbody>();
        b.add<BoxCollider>();
        boxes.push_back(&b);
    }
    for (int f = 0; f < 150; ++f) rt.frame(1.0 / 60);
    std::vector<float> out;
    for (auto* b : boxes) {
        Vec3 p = b->position();
        Quat q = b->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return out;
}

// A course and the bodies on it switched off together (as a won panel or a pause hides
// them), one wall destroyed while switched off, then all back: switched-off colliders leave
// queries at once and Bullet later, and the run comes out the same to the bit as when
// Bullet lets go of each one at once.
struct SwitchRun {
    std::vector<float> poses;
    int bulletObjectsWhileOff = 0, bulletObjectsAfter = 0;
    bool rayHitTheHiddenWall = false;
};

SwitchRun runSwitching(bool settleAtOnce) {
    Runtime rt;
    rt.setPrefs(std::make_unique<PreferenceStore>());
    auto world = PhysicsWorld::install(rt);
    SceneObject& ground = createObject("ground");
    ground.add<BoxCollider>().setSize({50, 1, 50});
    ground.setPosition({0, -0.5f, 0});
    SceneObject& course = createObject("course");
    std::vector<SceneObject*> walls;
    for (int i = 0; i < 12; ++i) {
        SceneObject& w = createObject("wall" + std::to_string(i), &course);
        w.setPosition({float(i % 4) * 1.7f - 2.5f, 0.4f, float(i / 4) * 1.9f - 2.0f});
        w.setEulerAngles({0, float(i) * 23.0f, 0});
        w.add<BoxCollider>().setSize({1.2f, 0.8f, 0.3f});
        walls.push_back(&w);
    }
    SceneObject& cars = createObject("cars");
    std::vector<SceneObject*> boxes;
    for (int i = 0; i < 5; ++i) {
        SceneObject& b = createObject("b" + std::to_string(i), &cars);
        b.setPosition({float(i) * 0.9f - 2.0f, 1.5f + float(i) * 0.7f, float(i) * 0.6f - 1.0f});
        b.setEulerAngles({float(i) * 17.0f, float(i) * 5.0f, 0});
        b.add<Rigidbody>().setVelocity({1.5f - float(i) * 0.6f, 0, 0.8f});
        b.add<BoxCollider>();
        boxes.push_back(&b);
    }
    SwitchRun r;
    for (int f = 0; f < 150; ++f) {
        if (f == 40) {
            course.setActive(false);
            cars.setActive(false);
            if (settleAtOnce) world->settleRemovals();
            r.bulletObjectsWhileOff = world->bulletWorld()->getNumCollisionObjects();
            Vec3 above = walls[5]->position() + Vec3(0, 3, 0);
            auto hit = Physics::raycast(above, {0, -1, 0}, 10);
            r.rayHitTheHiddenWall = hit && hit->object != &ground;
        }
        if (f == 42) {
            destroy(*walls[7]);
            walls[3]->setActive(false);
        }
        if (f == 45) {
            course.setActive(true);
            cars.setActive(true);
        }
        if (f == 60) walls[3]->setActive(true);
        rt.frame(1.0 / 60);
    }
    r.bulletObjectsAfter = world->bulletWorld()->getNumCollisionObjects();
    for (auto* b : boxes) {
        Vec3 p = b->position();
        Quat q = b->rotation();
        r.poses.insert(r.poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return r;
}

// Switched off, back on and destroyed before any sync: the collider's Bullet object, still
// waiting to leave Bullet, goes before it is freed.
TEST_F(PhysicsFixture, ColliderSwitchedOffOnAndDestroyedBeforeASyncLeavesBulletFirst) {
    SceneObject& ground = solid("ground", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& wall = solid("wall", {2, 0.5f, 0}, {1, 1, 1});
    frames(2);
    const int before = world->bulletWorld()->getNumCollisionObjects();
    wall.setActive(false);
    wall.setActive(true);
    destroy(wall);
    rt.frame(0.001);  // no step due: nothing syncs before the wall goes at the end of the frame
    frames(3);
    EXPECT_EQ(world->bulletWorld()->getNumCollisionObjects(), before - 1);
    auto hit = Physics::raycast({2, 3, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &ground);
}

TEST(PhysicsDeterminism, SwitchedOffCollidersLeaveQueriesAtOnceAndBulletAsIfAtOnce) {
    SwitchRun waiting = runSwitching(false), atOnce = runSwitching(true);
    EXPECT_FALSE(waiting.rayHitTheHiddenWall);
    EXPECT_FALSE(atOnce.rayHitTheHiddenWall);
    EXPECT_EQ(atOnce.bulletObjectsWhileOff, 1) << "the ground alone";
    EXPECT_EQ(waiting.bulletObjectsWhileOff, 1 + 12 + 5) << "switched off: still in Bullet, waiting";
    EXPECT_EQ(waiting.bulletObjectsAfter, 1 + 11 + 5);
    EXPECT_EQ(atOnce.bulletObjectsAfter, 1 + 11 + 5);
    ASSERT_EQ(waiting.poses.size(), atOnce.poses.size());
    EXPECT_EQ(std::memcmp(waiting.poses.data(), atOnce.poses.data(), waiting.poses.size() * sizeof(float)), 0);
}

TEST(PhysicsDeterminism, SameInputsGiveSameResults) {
    auto a = runScene();
    auto b = runScene();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_LT(a[1], 3.0f);  // the stack really fell and settled
}

}  // namespace
