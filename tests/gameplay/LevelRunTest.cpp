// How well a level was played: the clock, the rating at the end point, the stored bests
// and what the won and lost panels say about them.
#include <functional>
#include <string>

#include "DrivingSceneFixture.h"
#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "gameplay/ParkingBay.h"
#include "gameplay/PlayerControlM.h"
#include "platform/Physics.h"
#include "platform/Widgets.h"
#include "tests/support/FailingSaves.h"
#include "tests/support/TempDir.h"

using namespace ts;

namespace {

// Starts real courses in the driving scene and checks how a run is timed, rated, stored and shown.
// A test starts a level, then either lets frames pass or writes the run's time itself, and reports
// an outcome through runWon, runLost or the player's contact hooks. What came of it is read back
// from the run record, the preferences and the panels. Tests that need an exact time set it and
// report the win with no frame in between, so the clock cannot move it.
struct LevelRunScene : DrivingSceneFixture {
    // Looked up anew on each call, because startLevel replaces the scene and a kept reference
    // would point into the old one. It needs a started level: neither the tagged object nor its
    // component is checked for null.
    PlayerControlM& rules() const { return *findWithTag("Player")->get<PlayerControlM>(); }
};

}  // namespace

TEST_F(LevelRunScene, ClockRunsFromTheCoverLiftingAndHoldsWhilePausedUnderAnAdAndAfterTheOutcome) {
    startLevel(3);
    run(1.5);
    EXPECT_EQ(gm().run.time, 0.0);  // the loading cover is still up
    // After 3 seconds in all the clock reads about 1, so the cover takes up about the first 2
    // seconds and these do not count.
    run(1.5);
    EXPECT_NEAR(gm().run.time, 1.0, 0.05);
    EXPECT_EQ(text("RunTime"), "0:01.0");
    gm().OnClickPause();
    // run() counts real frame time, so these 2 seconds do pass while the game is paused; the clock
    // must stay where it was.
    run(2);
    EXPECT_NEAR(gm().run.time, 1.0, 0.05);
    gm().OnClickResume();
    run(1);
    EXPECT_NEAR(gm().run.time, 2.0, 0.05);
    // A full-screen ad (a modal overlay) takes the controls: the clock waits with the player.
    auto& ad = createObject("AdFullScreen");
    ad.add<UiRect>();
    // The modal flag is set on the overlay alone, with no call to OnClickPause, so this checks a
    // different way of holding the clock from the pause above.
    ad.add<Overlay>().modal = true;
    run(1);
    EXPECT_NEAR(gm().run.time, 2.0, 0.05);
    ad.setActive(false);
    run(1);
    EXPECT_NEAR(gm().run.time, 3.0, 0.05);
    gm().runWon(2, 1);
    // The stopped time is compared exactly, not with a tolerance: not even one frame may be added
    // after the outcome.
    const double stopped = gm().run.time;
    run(1);
    EXPECT_EQ(gm().run.time, stopped);
    gm().runLost(LevelRun::Lost::Zone, 3);  // a later report changes nothing
    EXPECT_EQ(gm().run.rating, 2);
    EXPECT_EQ(gm().run.lost, LevelRun::Lost::No);
}

TEST_F(LevelRunScene, EveryCourseHasABayAtItsEndPoint) {
    for (int L : {1, 12, 57, 100}) {
        SCOPED_TRACE(L);
        startLevel(L);
        SceneObject* end = findWithTag("EndPoint");
        ASSERT_NE(end, nullptr);
        auto* bay = end->get<ParkingBay>();
        ASSERT_NE(bay, nullptr);
        const parking::Rect w = bay->world();
        // The bay lies in front of the end point, facing it, and the path ends inside it.
        const content::CourseData& course = content::courseData(L);
        // atan2(x, z) measures the heading from +Z towards +X, and 57.2958 turns radians into
        // degrees to match the bay's yaw.
        EXPECT_NEAR(parking::headingError(w.yaw, std::atan2(end->forward().x, end->forward().z) * 57.2958f), 0, 0.01);
        // A 0.2 m square stands in for the car at the last path point. A share of 1 means that
        // point lies at least 0.1 m inside each edge of the bay, which a bare point test would not
        // show.
        const parking::Rect carAtEnd{course.path.back().pos, {0.2f, 0.2f}, w.yaw};
        EXPECT_NEAR(parking::insideFraction(w, carAtEnd), 1.0f, 1e-5f);
    }
}

TEST_F(LevelRunScene, TheEndPointsBayIsFoundLiveOffAndOnAgain) {
    for (int L : {3, 12}) {  // the second start replaces the first scene's bays
        SCOPED_TRACE(L);
        startLevel(L);
        SceneObject* end = findWithTag("EndPoint");
        ASSERT_NE(end, nullptr);
        const ParkingBay* bay = end->get<ParkingBay>();
        ASSERT_NE(bay, nullptr);
        EXPECT_EQ(ParkingBay::on(*end), bay);
        SceneObject* levels = findObject("LevelsData");
        ASSERT_NE(levels, nullptr);
        // The lookup must not depend on the level's objects being active: the same bay is expected
        // before, during and after the switch.
        levels->setActive(false);
        EXPECT_EQ(ParkingBay::on(*end), bay);
        levels->setActive(true);
        EXPECT_EQ(ParkingBay::on(*end), bay);
        // An object without a bay gives null, not the nearest bay or the last one found.
        EXPECT_EQ(ParkingBay::on(*findWithTag("Player")), nullptr);
    }
}

TEST_F(LevelRunScene, StoppingAtTheEndPointRatesTheParking) {
    struct Case { const char* what; float back, side, turn, kmh; int stars; } cases[] = {
        {"straight in, slowly", 0, 0, 0, 3, 3},
        {"straight in, fast", 0, 0, 0, 20, 1},
        {"10 degrees off", 0, 0, 10, 3, 2},
        {"half out past the side line", 0, 1.0f, 0, 3, 1},
    };
    // Each case starts the level afresh, so the pose and speed set for one car do not carry over.
    // No frame runs between placing the car and rating it, so physics cannot move it or change its
    // speed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel(12);
        SceneObject* end = findWithTag("EndPoint");
        const parking::Rect bay = end->get<ParkingBay>()->world();
        SceneObject* car = findWithTag("Player");
        // Nose at the end point, the car in the bay's middle across.
        const float a = glm::radians(bay.yaw);
        // Unit vectors on the ground plane, with x and z held in a Vec2. For a yaw of 0, along is
        // (0, 1) and across is (1, 0).
        const Vec2 along{std::sin(a), std::cos(a)}, across{std::cos(a), -std::sin(a)};
        const Vec2 endAt{end->position().x, end->position().z};
        // The car's origin sits 2.6 m behind the end point. A side of 1 moves it by half the bay's
        // width, which puts its centre line on the side line and about half of the car outside.
        const Vec2 at = endAt - along * (2.6f + c.back) + across * (bay.size.x * 0.5f * c.side);
        car->setPosition({at.x, car->position().y, at.y});
        car->setRotation(quatFromEuler({0, bay.yaw + c.turn, 0}));
        car->get<VehicleController>()->currentSpeed = c.kmh;
        EXPECT_EQ(rules().parkingRating(*end), c.stars);
    }
}

TEST_F(LevelRunScene, BestsAreKeptOnlyWhenBetter) {
    struct Case {
        const char* what;
        int32_t storedMs, storedStars;  // 0: absent
        double seconds;
        int stars;
        int32_t afterMs, afterStars;
        bool newBest;
    } cases[] = {
        {"first win", 0, 0, 12.3456, 2, 12346, 2, true},
        {"faster, fewer stars", 15000, 3, 12.0, 1, 12000, 3, true},
        {"slower, more stars", 10000, 1, 12.0, 3, 10000, 3, true},
        {"slower and no better", 10000, 3, 12.0, 3, 10000, 3, false},
        {"equal is not better", 12000, 2, 12.0, 2, 12000, 2, false},
        {"a damaged stored time", -5, 9, 20.0, 1, 20000, 1, true},
    };
    // Time and stars are judged separately, and either one improving makes a new best. With 15000
    // ms and 3 stars stored, a 12.0 s win with 1 star stores 12000 ms but keeps the 3 stars. An
    // out-of-range stored pair such as -5 and 9 counts as absent, so any win replaces it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh store for each case: a zero in the table means the key is not written, which
        // holds only if nothing is left from the case before.
        rt.setPrefs(std::make_unique<PreferenceStore>());
        if (c.storedMs) Prefs::setInt("bestTime7", c.storedMs);
        if (c.storedStars) Prefs::setInt("bestStars7", c.storedStars);
        Prefs::setInt("level", 6);
        Prefs::setInt("Addlevel", 6);
        Prefs::setInt("TotalCash", 1000);
        startLevel(7);
        // Stored times are whole milliseconds, rounded to the nearest: 12.3456 s becomes 12346.
        gm().run.time = c.seconds;
        gm().runWon(c.stars, 1);
        gm().showlevelComplete();
        EXPECT_EQ(Prefs::getInt("bestTime7"), c.afterMs);
        EXPECT_EQ(Prefs::getInt("bestStars7"), c.afterStars);
        EXPECT_EQ(active("NewBest"), c.newBest);
        // The win's own rules are untouched by the bests.
        EXPECT_EQ(Prefs::getInt("TotalCash"), 1750);
        EXPECT_EQ(Prefs::getInt("level"), 7);
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(picture("RunStar" + std::to_string(n)), n < c.stars ? "star" : "star_empty");
        // rfind with position 0 is a prefix test. For 12.3456 s the text must begin with "TIME
        // 0:12.3 ", so the panel cuts to tenths although the stored best is rounded.
        EXPECT_EQ(text("RunResult").rfind("TIME " + formatRunTime(c.seconds) + " ", 0), 0u) << text("RunResult");
        EXPECT_NE(text("RunResult").find("CRASHES 1"), std::string::npos);
    }
}

TEST_F(LevelRunScene, BestTimeAndRatingLandTogetherOrNotAtAll) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a save fails" : "saves succeed");
        test::TempDir dir;
        auto file = dir / "prefs.sqlite";
        rt.setPrefs(std::make_unique<PreferenceStore>(file));
        // The old bests are written before any save is refused, so both runs start from the same
        // pair on disk.
        Prefs::setInt("bestTime4", 30000);
        Prefs::setInt("bestStars4", 1);
        test::FailingSaves saves(file);
        // Only the stars are refused. The time could be saved by itself, so finding 30000
        // afterwards shows that it was held back together with the stars.
        if (failing) saves.refuse("bestStars4");
        startLevel(4);
        gm().run.time = 20;
        gm().runWon(3, 0);
        gm().showlevelComplete();
        rt.setPrefs(std::make_unique<PreferenceStore>());  // closes the file
        // Reading through a second store shows what reached the file, not what the first one held
        // in memory.
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.getInt("bestTime4"), failing ? 30000 : 20000);
        EXPECT_EQ(reopened.getInt("bestStars4"), failing ? 1 : 3);
    }
}

TEST_F(LevelRunScene, LostPanelSaysWhy) {
    struct Case { bool zone; const char* says; } cases[] = {
        {false, "Crash allowance used up"}, {true, "You drove into a no-entry zone"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.says);
        startLevel(2);  // two crashes allowed
        // Lets the loading cover lift, so the contacts arrive while the level is in play.
        run(2.5);
        auto& hazard = createObject(c.zone ? "Zone" : "Cone");
        hazard.setTag(c.zone ? "gameover" : "fail");
        if (c.zone) {
            rules().triggerEnter(hazard);
        } else {
            rules().contactBegin(hazard);
            // Ending the contact clears the latch. Without this the second contactBegin would not
            // count and only one of the two crashes would be used.
            rules().contactEnd(hazard);
            rules().contactBegin(hazard);
        }
        // Long enough for both delays: the panel comes one second after a zone and two seconds
        // after the last crash.
        run(2.5);
        EXPECT_TRUE(active("levelFailedPanel"));
        EXPECT_EQ(text("LostReason"), c.says);
        EXPECT_EQ(gm().run.rating, 0);
        // A zone loses the level without using up crashes, so the run reports 0 for it and 2 for
        // the cones.
        EXPECT_EQ(gm().run.crashesUsed, c.zone ? 0 : 2);
    }
}

TEST_F(LevelRunScene, BackKeyClosesPausesAndResumesButNotOverTheOutcome) {
    struct Case {
        const char* what;
        std::function<void(GameManager&)> before;
        const char* shownAfter;  // the panel shown after the back key
        float timeScale;
    } cases[] = {
        {"in play it pauses", [](GameManager&) {}, "PausePanel", 0},
        {"paused it resumes", [](GameManager& g) { g.OnClickPause(); }, "GamePlayPanel", 1},
        {"settings close", [](GameManager& g) { g.OnClickSettings(); }, "GamePlayPanel", 1},
        {"won: nothing", [](GameManager& g) { g.showlevelComplete(); }, "levelCompletePanel", 1},
        {"lost: nothing", [](GameManager& g) { g.showLevelFailed(); }, "levelFailedPanel", 1},
    };
    // The key is pressed once per case, from the state that before() sets up. Over a won or lost
    // panel it must leave both the panel and the time scale as they are.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startLevel(2);
        run(2.5);
        c.before(gm());
        ASSERT_TRUE(press("OnBackPressed"));
        EXPECT_TRUE(active(c.shownAfter));
        EXPECT_FALSE(active("SettingsPanel"));
        // The shown panel alone is not enough: a pause panel opened on top of the outcome would
        // pass the check above.
        if (std::string(c.shownAfter) != "PausePanel") {
            EXPECT_FALSE(active("PausePanel"));
        }
        EXPECT_EQ(Time::timeScale(), c.timeScale);
    }
}

// The clock's text: minutes, two-digit seconds and tenths, cut down (never rounded up).
TEST(RunClockText, MinutesSecondsAndTenths) {
    // Negative time shows as zero, and minutes run on past the hour: 3725.4 s is 62 minutes and
    // 5.4 s. 59.96 is the case that rounding would break, as it would give 60.0 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "0:00.0"},     {-3, "0:00.0"},     {0.05, "0:00.0"},  {9.99, "0:09.9"},
        {59.96, "0:59.9"}, {60, "1:00.0"},     {61.25, "1:01.2"}, {600.1, "10:00.1"},
        {3725.4, "62:05.4"}, {360000, "6000:00.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatRunTime(c.seconds), c.text) << c.seconds;
}
