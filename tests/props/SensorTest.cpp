/*
 * Drives the mirror sensor by calling its trigger methods directly and, in one test, through real
 * overlaps in the physics world. The sensor's name chooses the view to show, and the tag of the
 * other object decides whether it reacts. A stay report shows views and writes a log line; an exit
 * hides them again. Reading the log empties it, so tests call logTexts before the step whose lines
 * they compare.
 */
#include "platform/Physics.h"
#include "props/mirrorcolcheck.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

struct SensorRig {
    SceneObject* front;
    SceneObject* back;
    SceneObject* image;
    mirrorcolcheck* sensor;
};

SensorRig makeSensor(const std::string& name, SceneObject* parent = nullptr) {
    SensorRig r;
    r.front = &createObject("mirrorFront");
    r.back = &createObject("mirrorBack");
    r.image = &createObject("mirrorimage");
    // Hidden to begin with, so a view found active was shown by the sensor.
    for (auto* v : {r.front, r.back, r.image}) v->setActive(false);
    SceneObject& s = createObject(name, parent);
    r.sensor = &s.add<mirrorcolcheck>();
    r.sensor->mirrorFront = r.front;
    r.sensor->mirrorBack = r.back;
    r.sensor->mirrorimage = r.image;
    return r;
}

using Sensors = PropsFixture;

TEST_F(Sensors, RulesByNameAndTag) {
    struct Case {
        std::string sensor, tag;
        std::vector<std::string> stayLog;  // one stay report
        bool front, back, image;           // shown while it stays
        std::vector<std::string> exitLog;
    };
    // The tags fail, EndPoint and pole get a reaction. frontcol and backcol show their own view
    // plus the image, while sidecol logs but shows nothing. EndPoint changes the stay line only;
    // its exit line is the same as for the other two.
    const std::vector<Case> cases = {
        {"frontcol", "fail", {"hit"}, true, false, true, {"hit"}},
        {"frontcol", "EndPoint", {"hit end point"}, true, false, true, {"hit"}},
        {"frontcol", "pole", {"hit"}, true, false, true, {"hit"}},
        {"backcol", "pole", {"hit"}, false, true, true, {"hit"}},
        {"backcol", "EndPoint", {"hit end point"}, false, true, true, {"hit"}},
        {"sidecol", "pole", {"hit"}, false, false, false, {"hit"}},
        {"sidecol", "fail", {"hit"}, false, false, false, {"hit"}},
        {"backcol", "Untagged", {}, false, false, false, {}},
        {"backcol", "Player", {}, false, false, false, {}},
        {"frontcol", "coin", {}, false, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sensor + " / " + c.tag);
        SensorRig r = makeSensor(c.sensor);
        SceneObject& other = createObject("obstacle");
        other.setTag(c.tag);
        logTexts();
        r.sensor->triggerEnter(other);  // entering alone shows nothing
        EXPECT_TRUE(logTexts().empty());
        EXPECT_FALSE(r.front->activeSelf() || r.back->activeSelf() || r.image->activeSelf());
        r.sensor->triggerStay(other);
        EXPECT_EQ(logTexts(), c.stayLog);
        EXPECT_EQ(r.front->activeSelf(), c.front);
        EXPECT_EQ(r.back->activeSelf(), c.back);
        EXPECT_EQ(r.image->activeSelf(), c.image);
        r.sensor->triggerExit(other);
        EXPECT_EQ(logTexts(), c.exitLog);
        EXPECT_FALSE(r.front->activeSelf() || r.back->activeSelf() || r.image->activeSelf());
        // The frame carries out the destruction, so the next case starts without these objects.
        for (auto* o : {r.front, r.back, r.image, &r.sensor->object(), &other}) destroy(*o);
        rt.frame(kDt);
    }
}

TEST_F(Sensors, OneOfTwoObstaclesLeavingHidesTheViewUntilTheNextStay) {
    SensorRig r = makeSensor("frontcol");
    SceneObject& a = createObject("a");
    SceneObject& b = createObject("b");
    a.setTag("fail");
    b.setTag("pole");
    r.sensor->triggerStay(a);
    r.sensor->triggerStay(b);
    // The sensor keeps no count of what is inside: a's exit hides the views though b never left,
    // and b's next stay brings them back.
    r.sensor->triggerExit(a);
    EXPECT_FALSE(r.front->activeSelf());
    r.sensor->triggerStay(b);
    EXPECT_TRUE(r.front->activeSelf());
    EXPECT_TRUE(r.image->activeSelf());
}

TEST_F(Sensors, MissingViewIsLoggedOnceAndTheRestStillShows) {
    SensorRig r = makeSensor("backcol");
    r.sensor->mirrorBack = nullptr;
    SceneObject& pole = createObject("pole");
    pole.setTag("pole");
    logTexts();
    r.sensor->triggerStay(pole);
    r.sensor->triggerStay(pole);
    // The first stay logs the hit and the missing view, the second just the hit.
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"hit", "mirror sensor backcol has no mirrorBack", "hit"}));
    EXPECT_TRUE(r.image->activeSelf());
}

TEST_F(Sensors, RealOverlapShowsTheRearViewWhileThePoleIsInside) {
    physics->setGravity({0, 0, 0});
    SceneObject& car = createObject("car");
    car.add<Rigidbody>().setMass(1000);
    car.add<BoxCollider>().setSize({2, 1, 4});
    SensorRig r = makeSensor("backcol", &car);
    r.sensor->object().setLocalPosition({0, 0, -4});
    auto& trig = r.sensor->object().add<BoxCollider>();
    // Centred 4 behind the car and 3 long, the trigger spans z from -5.5 to -2.5: apart from the
    // car's body, which ends at -2, and round the pole at -4.
    trig.setSize({2, 1, 3});
    trig.setTrigger(true);

    SceneObject& pole = createObject("pole");
    pole.setTag("pole");
    pole.add<BoxCollider>().setSize({0.3f, 2, 0.3f});
    pole.setPosition({0, 0, -4});
    runFor(0.1);
    EXPECT_TRUE(r.back->activeSelf());
    EXPECT_TRUE(r.image->activeSelf());
    EXPECT_FALSE(r.front->activeSelf());
    auto lines = logTexts();
    // A lower bound, since the number of reports in 0.1 s depends on the length of a step.
    EXPECT_GE(std::count(lines.begin(), lines.end(), "hit"), 3);  // once per physics step

    pole.setPosition({20, 0, 20});
    runFor(0.1);
    EXPECT_FALSE(r.back->activeSelf());
    EXPECT_FALSE(r.image->activeSelf());
    // Exactly one line: the earlier ones were taken above, and no stay is reported once the pole
    // has gone.
    EXPECT_EQ(logTexts(), std::vector<std::string>{"hit"});  // the exit
    runFor(0.1);
    EXPECT_TRUE(logTexts().empty());
}

}  // namespace
