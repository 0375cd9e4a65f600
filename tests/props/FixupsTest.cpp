/*
 * Checks the one-time pass that finditem makes shortly after it starts, in which it lowers,
 * rescales and resizes props picked by their names. The tests set the static level number, place
 * props under the names it looks for, and run past the delay before comparing heights, scales and
 * collider sizes. Further tests make sure that the pass takes effect once per component, even when
 * called by hand, and again after each scene load.
 */
#include "gameplay/LevelSelection.h"
#include "platform/Operations.h"
#include "platform/Physics.h"
#include "props/PropsOperations.h"
#include "props/finditem.h"
#include "props/moveup.h"
#include "props/plank.h"
#include "tests/props/PropsFixture.h"

using namespace ts;
using namespace props_test;

namespace {

using Fixups = PropsFixture;

// The height of 1 is the usual starting point for the expected values: a result of 0.6 means
// lowered by 0.4.
SceneObject& prop(const std::string& name, float y = 1) {
    SceneObject& o = createObject(name);
    o.setPosition({2, y, 3});
    return o;
}

TEST_F(Fixups, LevelGateForBarriers) {
    // Both sides of each edge are listed: the barriers are down from 40 to 69, from 77 to 83, and
    // again from 87.
    const std::vector<std::pair<int, bool>> levels = {
        {0, false},  {1, false},  {39, false}, {40, true},  {69, true},  {70, false}, {73, false},
        {76, false}, {77, true},  {83, true},  {84, false}, {86, false}, {87, true},  {100, true},
    };
    for (auto [level, lowered] : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelSelection::Level_No = level;
        EXPECT_EQ(finditem::barriersLowered(level), lowered);
        SceneObject& rod = prop("kw_barriers_rod (12)");
        SceneObject& stand = prop("kw_barriers_stand_white");
        SceneObject& upper = prop("KW_barriers_rod");
        SceneObject& cube = prop("Cube_001 (1)");
        SceneObject& fixer = createObject("finditem");
        fixer.add<finditem>();
        runFor(0.25);
        EXPECT_FLOAT_EQ(rod.position().y, lowered ? 0.6f : 1.0f);
        EXPECT_FLOAT_EQ(stand.position().y, lowered ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(upper.position().y, 1.0f);  // letter case differs: no match
        EXPECT_FLOAT_EQ(cube.position().y, -0.5f);  // every level
        // The next round uses the same names, so the props and the fixer have to be gone before it
        // starts.
        for (auto* o : {&rod, &stand, &upper, &cube, &fixer}) destroy(*o);
        rt.frame(kDt);
    }
}

TEST_F(Fixups, StepsAtEveryLevel) {
    LevelSelection::Level_No = 1;
    const Vec3 coneScale{0.9359494f, 1.267743f, 0.9359494f};

    // The parent at height 10 separates world from local movement: the cube goes from 12 to 10.5
    // in the world and from 2 to 0.5 locally, while the parent stays.
    SceneObject& parent = prop("course", 10);
    SceneObject& cube = createObject("Cube_001 (1)", &parent);  // lowered in world space
    cube.setLocalPosition({0, 2, 0});
    SceneObject& plainCube = prop("Cube_001");
    // Lowered by 0.8 because it carries a plank; the bare cylinder with a similar name has to stay
    // at 2.
    SceneObject& plankCyl = prop("Cylinder (4)", 2);
    plankCyl.add<plank>();
    createObject("board", &plankCyl);
    SceneObject& bareCyl = prop("Cylinder", 2);

    SceneObject& cone2 = prop("cone_02");
    cone2.setLocalScale({2, 2, 2});
    // Already has the final scale, so what changes is its box, whose depth goes from 3 to 0.8.
    SceneObject& cone2box = prop("cone_02.001");
    cone2box.setLocalScale(coneScale);
    cone2box.add<BoxCollider>().setSize({1, 1, 3});
    SceneObject& cone4 = prop("cone_04");
    cone4.setLocalScale({2, 2, 2});
    // Cones of this kind keep their scale and place, but their box grows by 0.5 along each axis.
    SceneObject& cone4box = prop("cone_04 (2)");
    cone4box.add<BoxCollider>().setSize({1, 2, 3});
    // Matches both cone rules, which shows their order: depth is first set to 0.8 and then grows
    // by 0.5 to 1.3. The other way round it would end at 0.8.
    SceneObject& both = prop("cone_02 cone_04");
    both.add<BoxCollider>().setSize({1, 1, 1});

    SceneObject& pole = prop("pole", 3);
    pole.add<BoxCollider>().setSize({0.3f, 2, 0.3f});
    pole.add<moveup>().movedownpoint = 3;  // stands still
    // Same as the pole above but inactive, so neither its tag nor its box may change.
    SceneObject& sleeping = prop("pole (1)", 3);
    sleeping.add<BoxCollider>().setSize({0.3f, 2, 0.3f});
    sleeping.add<moveup>().movedownpoint = 3;
    sleeping.setActive(false);
    // Poles lose 0.5 of collider height, as from 2 to 1.5 above. Here 0.3 - 0.5 would fall below
    // zero, so the height has to stay positive and a line is logged.
    SceneObject& stub = prop("pole (2)", 3);
    stub.add<BoxCollider>().setSize({0.3f, 0.3f, 0.3f});
    stub.add<moveup>().movedownpoint = 3;
    SceneObject& rod = prop("kw_barriers_rod");

    createObject("finditem").add<finditem>();
    rt.frame(kDt);  // starts
    pole.setTag("Untagged");  // the pass tags it again
    // Stops two frames short of the delay to show that nothing has moved yet, then empties the log
    // so that the later read holds the pass's own lines.
    runUntil(finditem::kDelay - 2 * kDt);
    EXPECT_FLOAT_EQ(cube.position().y, 12.0f);
    logTexts();
    runUntil(finditem::kDelay + 2 * kDt);

    EXPECT_FLOAT_EQ(cube.position().y, 10.5f);
    EXPECT_FLOAT_EQ(cube.localPosition().y, 0.5f);
    EXPECT_FLOAT_EQ(parent.position().y, 10.0f);
    EXPECT_FLOAT_EQ(plainCube.position().y, 1.0f);
    EXPECT_FLOAT_EQ(plankCyl.position().y, 1.2f);
    EXPECT_FLOAT_EQ(bareCyl.position().y, 2.0f);
    EXPECT_EQ(cone2.localScale(), coneScale);
    EXPECT_EQ(cone2box.localScale(), coneScale);
    EXPECT_EQ(cone2box.get<BoxCollider>()->size(), Vec3(1, 1, 0.8f));
    EXPECT_EQ(cone4.localScale(), Vec3(2, 2, 2));
    EXPECT_EQ(cone4box.localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(cone4box.position(), Vec3(2, 1, 3));
    EXPECT_EQ(cone4box.get<BoxCollider>()->size(), Vec3(1.5f, 2.5f, 3.5f));
    EXPECT_EQ(both.localScale(), coneScale);
    EXPECT_EQ(both.get<BoxCollider>()->size(), Vec3(1.5f, 1.5f, 1.3f));
    EXPECT_EQ(pole.tag(), "pole");
    EXPECT_EQ(pole.get<BoxCollider>()->size(), Vec3(0.3f, 1.5f, 0.3f));
    EXPECT_EQ(sleeping.tag(), "Untagged");
    EXPECT_EQ(sleeping.get<BoxCollider>()->size(), Vec3(0.3f, 2, 0.3f));
    EXPECT_GT(stub.get<BoxCollider>()->size().y, 0.0f);  // never a negative box
    EXPECT_FLOAT_EQ(rod.position().y, 1.0f);  // gate closed at level 1
    auto lines = logTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("pole pole (2): collider height"), std::string::npos) << lines[0];
}

// Lowering is relative, so a second pass would show at once: the rod would go from 0.6 to 0.2.
TEST_F(Fixups, RunsOncePerComponentEvenWhenCalledByHand) {
    LevelSelection::Level_No = 50;
    SceneObject& rod = prop("kw_barriers_rod");
    SceneObject& fixer = createObject("finditem");
    fixer.add<finditem>();
    registerPropsOperations();
    auto& cls = Operations::classes().at("finditem");
    rt.frame(kDt);
    // Runs the pass ahead of its delay, through the same table of operations by which it is called
    // from outside.
    cls.ops.at("runthiscode").call(*cls.findLive(), {});  // before the delayed call
    EXPECT_FLOAT_EQ(rod.position().y, 0.6f);
    logTexts();
    runFor(1);  // the delayed call does not lower it again
    EXPECT_FLOAT_EQ(rod.position().y, 0.6f);
    cls.ops.at("runthiscode").call(*cls.findLive(), {});
    EXPECT_FLOAT_EQ(rod.position().y, 0.6f);
    // Two more calls came after the log was emptied, the delayed one and another by hand, yet just
    // one line may be written.
    auto lines = logTexts();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "finditem on finditem: props already adjusted in this scene");
}

// The scene builds its cube anew at height 5, and each load must bring it to 3.5. If the mark for
// "already adjusted" outlived the scene, the second load would leave the cube at 5.
TEST_F(Fixups, EachSceneLoadAdjustsItsFreshObjectsOnce) {
    LevelSelection::Level_No = 7;
    rt.registerScene(2, "driving", [] {
        prop("Cube_001 (1)", 5);
        createObject("finditem").add<finditem>();
    });
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        rt.loadSceneNow(2);
        runFor(1);
        SceneObject* cube = findObject("Cube_001 (1)");
        ASSERT_NE(cube, nullptr);
        EXPECT_FLOAT_EQ(cube->position().y, 3.5f);
    }
}

}  // namespace
