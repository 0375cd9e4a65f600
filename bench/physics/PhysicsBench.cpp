// One physics step in a world the size of a course: about a hundred static boxes,
// a car-sized body with two colliders and two sensors, moving poles and a few triggers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Physics.h"

using namespace ts;

namespace {

// Times three things against one shared fixture: a bare physics step, a whole runtime frame and a
// downward ray. The fixture builds its scene in the constructor and runs a few frames, so timing
// starts on a world that has already stepped. The two stepping benchmarks call drive() before each
// step or frame, which keeps the car and poles moving and contacts changing. The counting
// component gives the physics callbacks a receiver on the car and its two sensors.
class Counter : public Component {
public:
    int n = 0;
    void contactBegin(SceneObject&) override { ++n; }
    void contactEnd(SceneObject&) override { ++n; }
    void triggerEnter(SceneObject&) override { ++n; }
    void triggerStay(SceneObject&) override { ++n; }
    void triggerExit(SceneObject&) override { ++n; }
};

SceneObject& box(const char* name, Vec3 pos, Vec3 size, SceneObject* parent = nullptr, bool trigger = false) {
    SceneObject& o = createObject(name, parent);
    o.setPosition(pos);
    auto& b = o.add<BoxCollider>();
    b.setSize(size);
    b.setTrigger(trigger);
    return o;
}

struct Course {
    // Members are destroyed in reverse order, so the world goes before the runtime it was
    // installed in.
    Runtime rt;
    std::unique_ptr<PhysicsWorld> world;
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::vector<SceneObject*> poles;
    double t = 0;

    explicit Course(int inactiveCourses) {
        rt.setPrefs(std::make_unique<PreferenceStore>());
        world = PhysicsWorld::install(rt);
        SceneObject& course = createObject("course");
        box("ground", {0, -0.5f, 0}, {80, 1, 80}, &course);
        // Cones and barrier rods along a winding lane, walls around.
        for (int i = 0; i < 80; ++i) {
            // Even cones stand around x = -3 and odd ones around x = 3, both shifted by the same
            // slow sine, so the gap between the rows winds as z runs from -36 to 35.1.
            float z = -36.0f + float(i) * 0.9f;
            float x = (i % 2 ? 3.0f : -3.0f) + 2.0f * std::sin(float(i) * 0.2f);
            box("cone", {x, 0.35f, z}, {0.4f, 0.7f, 0.4f}, &course);
        }
        for (int i = 0; i < 16; ++i) {
            float a = float(i) / 16.0f * 6.2832f;
            box("wall", {30 * std::cos(a), 1, 30 * std::sin(a)}, {1, 2, 12}, &course);
        }
        for (int i = 0; i < 3; ++i) poles.push_back(&box("pole", {0, 2, -10.0f + 10.0f * float(i)}, {0.3f, 3, 6}, &course));
        for (int i = 0; i < 5; ++i) box("coin", {0, 0.5f, -20.0f + 8.0f * float(i)}, {0.6f, 0.6f, 0.6f}, &course, true);
        box("gameover", {20, 0.5f, 20}, {6, 1, 6}, &course, true);
        // Courses that are not played: inactive, so they cost no body.
        for (int c = 0; c < inactiveCourses; ++c) {
            SceneObject& other = createObject("other");
            other.setActive(false);
            for (int i = 0; i < 100; ++i) box("cone", {float(i), 0.35f, float(c)}, {0.4f, 0.7f, 0.4f}, &other);
        }
        car = &createObject("car");
        car->setPosition({0, 0.6f, -30});
        body = &car->add<Rigidbody>();
        body->setMass(1200);
        car->add<Counter>();
        // Positions are given in course coordinates although the car is the parent: the body sits
        // at the car's own z of -30, and the front sensor at -27.5 overlaps its nose at -27.9.
        box("Body", {0, 0.6f, -30}, {1.8f, 0.6f, 4.2f}, car);
        box("Cabin", {0, 1.1f, -30.2f}, {1.6f, 0.5f, 2.0f}, car);
        box("frontcol", {0, 0.6f, -27.5f}, {1.6f, 0.8f, 1.0f}, car, true).add<Counter>();
        box("backcol", {0, 0.6f, -32.5f}, {1.6f, 0.8f, 1.0f}, car, true).add<Counter>();
        for (int i = 0; i < 10; ++i) rt.frame(Time::fixedStep);
    }

    void drive() {
        t += Time::fixedStep;
        Vec3 v = body->velocity();
        // The vertical speed is carried over, so gravity and ground contact still decide the
        // height while x and z are imposed.
        body->setVelocity({2.0f * std::sin(float(t) * 0.7f), v.y, 4.0f});
        for (size_t i = 0; i < poles.size(); ++i)
            poles[i]->setPosition({0, 2.0f + std::sin(float(t) * 2.0f + float(i)), poles[i]->position().z});
        // At 4 units a second the 60-unit run lasts about 15 s of simulated time, then starts
        // over, so the car stays on the ground however many iterations run.
        if (car->position().z > 30) car->setPosition({0, 0.6f, -30});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Course c(int(state.range(0)));
    for (auto _ : state) {
        c.drive();
        // Stepping the world directly leaves the rest of the runtime's frame out of the timing.
        c.world->fixedStep(Time::fixedStep);
    }
    state.counters["colliders"] = double(c.world->colliderCount());
    state.counters["pairs"] = double(c.world->touchingPairs());
}
BENCHMARK(BM_PhysicsStep)->Arg(0)->Arg(99)->Unit(benchmark::kMicrosecond);

// A whole runtime frame at 60 Hz (a step on most frames) with the same world.
void BM_FrameWithPhysics(benchmark::State& state) {
    Course c(0);
    for (auto _ : state) {
        c.drive();
        c.rt.frame(1.0 / 60);
    }
}
BENCHMARK(BM_FrameWithPhysics)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Course c(0);
    c.world->sync();
    float x = 0;
    for (auto _ : state) {
        // Sweeps x from -10 to 10 in steps of 0.1, so successive rays differ; from y = 5 a length
        // of 10 reaches past the ground's top at 0.
        x = x > 10 ? -10 : x + 0.1f;
        benchmark::DoNotOptimize(Physics::raycast({x, 5, 0}, {0, -1, 0}, 10));
    }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
