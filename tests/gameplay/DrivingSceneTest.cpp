// The driving scene as built for the game, driven through its buttons and operations.
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <string>

#include "DrivingSceneFixture.h"
#include "content/CourseBuilder.h"
#include "content/Scenes.h"
#include "gameplay/CarControlType.h"
#include "gameplay/GameplayOperations.h"
#include "gameplay/PlayerControlM.h"
#include "platform/Motion.h"
#include "platform/Operations.h"
#include "platform/Physics.h"
#include "platform/Widgets.h"
#include "props/mirrorcolcheck.h"
#include "tests/support/FailingSaves.h"
#include "tests/support/TempDir.h"
#include "vehicle/VehicleFactory.h"

using namespace ts;

namespace {

// Runs the game's own driving scene on the fixture runtime and checks it from outside: a test
// stores preferences, starts a level, presses buttons or calls controller operations, advances
// time, and then reads panels, preferences, time scale, ad records and the log. Values that the
// start step reads must be stored before the level starts. The level number, control scheme, input
// and time scale are static and outlive a scene, so tests set or reset the ones they depend on.
// Crash and volume tests hide the course and put their own box in front of the car.
struct DrivingScene : DrivingSceneFixture {
    // Takes the live course away so a test's own obstacles are all the car meets
    // (it then drives on the yard around the courses).
    void clearCourse() { obj("LevelsData").setActive(false); }
};

}  // namespace

TEST_F(DrivingScene, EnvironmentPiecesSwitchBetweenLevel40And41) {
    // Level 40 is the last early level and 41 the first late one. Piece 2 is shown in the early
    // levels, and pieces 0, 1 and 3 in the late ones.
    struct Case { int level; bool late; } cases[] = {{0, false}, {1, false}, {40, false}, {41, true}, {100, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        startLevel(c.level);
        EXPECT_EQ(active("envExtraobjects0"), c.late);
        EXPECT_EQ(active("envExtraobjects1"), c.late);
        EXPECT_EQ(active("envExtraobjects2"), !c.late);
        EXPECT_EQ(active("envExtraobjects3"), c.late);
    }
}

TEST_F(DrivingScene, StartKeepsTheChosenVehicleAndCourse) {
    startLevel(12);
    frames(1);  // removals land at the end of the first frame
    auto* cars = &obj("PlayerCars");
    ASSERT_NE(cars, nullptr);
    ASSERT_EQ(cars->childCount(), 1);
    SceneObject* car = cars->child(0);
    EXPECT_TRUE(car->activeInHierarchy());
    EXPECT_EQ(car->tag(), "Player");
    EXPECT_EQ(gm().PlayerNew, car);
    content::Pose pose = content::startPose(12);
    // The car has already been through two frames, so a small offset from the start pose is
    // allowed.
    EXPECT_NEAR(glm::distance(car->position(), pose.position), 0.0f, 0.05f);

    auto* levels = &obj("LevelsData");
    ASSERT_EQ(levels->childCount(), 1);  // child 0 removed
    SceneObject* container = levels->child(0);
    EXPECT_TRUE(container->activeInHierarchy());
    ASSERT_EQ(container->childCount(), 2);  // its child 0 and course 12
    EXPECT_EQ(container->child(1)->name(), "Course12");
    EXPECT_TRUE(container->child(1)->activeInHierarchy());

    for (const char* sensor : {"frontcol", "backcol"}) {
        SceneObject* s = car->findChild(sensor);
        ASSERT_NE(s, nullptr) << sensor;
        auto* check = s->get<mirrorcolcheck>();
        ASSERT_NE(check, nullptr) << sensor;
        // The sensors sit on the car and the mirror pictures on the screen, so these checks
        // compare addresses to prove that the chosen car is linked to this scene's own objects.
        EXPECT_EQ(check->mirrorimage, &obj("mirrorBg"));
        EXPECT_EQ(check->mirrorFront, &obj("mirrorBg/mirrorFront"));
        EXPECT_EQ(check->mirrorBack, &obj("mirrorBg/mirrorBack"));
    }

    EXPECT_EQ(text("LevelNo"), "12");
    // The test never stored this key; the scene writes 1 itself when it starts. The
    // first-completion case of the win test depends on that.
    EXPECT_EQ(Prefs::getInt("Addlevel"), 1);
    EXPECT_EQ(AllAdsSettings::adCalls(), std::vector<std::string>{"HideRectBannerAd"});
    EXPECT_TRUE(active("loadingPanel"));
    // The loading panel covers the first two seconds before the play panel replaces it, which is
    // why tests that drive the car first run a little longer than 2 s.
    run(2.0);
    EXPECT_FALSE(active("loadingPanel"));
    EXPECT_TRUE(active("GamePlayPanel"));
}

TEST_F(DrivingScene, SelectedPlayerPicksTheVehicleAndFallsBackToVehicleZero) {
    // Vehicles 0 to 7 exist. A missing key quietly means vehicle 0, while 8 and -1 also end at
    // vehicle 0 but log an error.
    struct Case { bool set; int selected; int live; bool error; } cases[] = {
        {false, 0, 0, false}, {true, 5, 5, false}, {true, 7, 7, false}, {true, 8, 0, true}, {true, -1, 0, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.selected);
        // A fresh store per case keeps an earlier selection from leaking in; the first case needs
        // the key to be absent, not 0.
        rt.setPrefs(std::make_unique<PreferenceStore>());
        if (c.set) Prefs::setInt("SelectedPlayer", c.selected);
        LogCapture::take();
        startLevel(3);
        auto lines = LogCapture::take();
        SceneObject* car = findWithTag("Player");
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->name(), vehicle::vehicleProfile(c.live).name);
        EXPECT_EQ(loggedContaining(lines, "error", "SelectedPlayer"), c.error);
    }
}

TEST_F(DrivingScene, LevelWonPaysAndRecordsProgressBehindTheGate) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // A win pays 250, plus 500 when the level is not behind the stored progress, except at level
    // 100. From 1000 cash at progress 6, level 7 gives 1000 + 250 + 500 = 1750 and level 3 gives
    // 1250. Level 6 still earns the 500 but leaves progress at 6.
    struct Case {
        int level;
        bool keysSet;
        int32_t progress, cash;  // "level" and "Addlevel" before, "TotalCash" before
        // The panel shows the cash with the 250 but without the 500, so it reads 1250 while the
        // store holds 1750. Near the top of the range both stop at the maximum instead of
        // wrapping: kMax - 100 plus 250 becomes kMax.
        int32_t cashAfter, shown, progressAfter;
        // The event carries the progress from before the win, not the level played: winning level
        // 3 at progress 6 logs lvlwin_6.
        std::string event;
    } cases[] = {
        {7, true, 6, 1000, 1750, 1250, 7, "lvlwin_6"},
        {3, true, 6, 1000, 1250, 1250, 6, "lvlwin_6"},
        {6, true, 6, 1000, 1750, 1250, 6, "lvlwin_6"},
        {100, true, 99, 1000, 1250, 1250, 99, "lvlwin_99"},
        {99, true, 98, 0, 750, 250, 99, "lvlwin_98"},
        {1, false, 0, 100, 850, 350, 1, "lvlwin_0"},  // first completion: "Addlevel" made 1 by the scene
        {7, true, 6, kMax - 100, kMax, kMax, 7, "lvlwin_6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        rt.setPrefs(std::make_unique<PreferenceStore>());
        AllAdsSettings::clearRecords();
        Prefs::setInt("level", c.progress);
        if (c.keysSet) Prefs::setInt("Addlevel", c.progress);
        Prefs::setInt("TotalCash", c.cash);
        // A win leaves the listener paused, so without this reset the pause check below could pass
        // on the previous case's state.
        Audio::setListenerPaused(false);
        startLevel(c.level);
        // Starting the level records an ad call of its own; clearing again leaves just what the
        // win adds.
        AllAdsSettings::clearRecords();
        gm().showlevelComplete();
        EXPECT_EQ(Prefs::getInt("TotalCash"), c.cashAfter);
        EXPECT_EQ(Prefs::getInt("level"), c.progressAfter);
        EXPECT_EQ(Prefs::getInt("Addlevel"), c.progressAfter);
        EXPECT_EQ(text("CoinsCompletetxt"), std::to_string(c.shown));
        EXPECT_EQ(AllAdsSettings::analyticsEvents(), std::vector<std::string>{c.event});
        EXPECT_EQ(AllAdsSettings::adCalls(),
                  (std::vector<std::string>{"ShowPrimaryInterstitialSecondaryAd", "ShowRectBannerAd(BottomRight)"}));
        EXPECT_TRUE(active("levelCompletePanel"));
        EXPECT_FALSE(active("GamePlayPanel"));
        EXPECT_FALSE(active("PlayerCars"));
        EXPECT_FALSE(active("LevelsData"));
        EXPECT_TRUE(Audio::listenerPaused());
        // A win silences the sound but lets time run on, unlike the pause panel, which sets the
        // scale to 0.
        EXPECT_EQ(Time::timeScale(), 1.0f);
    }
}

TEST_F(DrivingScene, WonStepLandsInTheStoreFileAllOrNothing) {
    for (bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "a save fails" : "saves succeed");
        test::TempDir dir;
        auto file = dir / "prefs.sqlite";
        rt.setPrefs(std::make_unique<PreferenceStore>(file));
        Prefs::setInt("level", 6);
        Prefs::setInt("Addlevel", 6);
        Prefs::setInt("TotalCash", 500);
        test::FailingSaves saves(file);
        // Just one of the win's keys is refused, and it is refused after 6, 6 and 500 have been
        // stored. If the win were saved key by key, the reopened file could hold the new level or
        // cash beside the old Addlevel.
        if (failing) saves.refuse("Addlevel");
        startLevel(7);
        LogCapture::take();
        gm().showlevelComplete();
        auto lines = LogCapture::take();
        // The game goes on with the values in memory either way.
        EXPECT_TRUE(active("levelCompletePanel"));
        EXPECT_EQ(Prefs::getInt("level"), 7);
        // 500 + 250 + 500, as level 7 is ahead of progress 6.
        EXPECT_EQ(Prefs::getInt("TotalCash"), 1250);
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(), [](auto& l) { return l.level == "error"; }), failing);
        rt.setPrefs(std::make_unique<PreferenceStore>());  // closes the file
        // A second store on the same file sees what was really saved, not the values the running
        // game kept in memory.
        PreferenceStore reopened(file);
        EXPECT_EQ(reopened.getInt("level"), failing ? 6 : 7);
        EXPECT_EQ(reopened.getInt("Addlevel"), failing ? 6 : 7);
        EXPECT_EQ(reopened.getInt("TotalCash"), failing ? 500 : 1250);
    }
}

TEST_F(DrivingScene, LevelLostReportsProgressAndKeepsCash) {
    Prefs::setInt("level", 4);
    Prefs::setInt("TotalCash", 900);
    startLevel(5);
    AllAdsSettings::clearRecords();
    gm().showLevelFailed();
    EXPECT_EQ(Prefs::getInt("TotalCash"), 900);
    EXPECT_EQ(Prefs::getInt("level"), 4);
    EXPECT_EQ(text("coinsFailTxt"), "900");
    // As with a win, the event names the stored progress, 4, and not the lost level, 5.
    EXPECT_EQ(AllAdsSettings::analyticsEvents(), std::vector<std::string>{"lvlfail_4"});
    EXPECT_TRUE(active("levelFailedPanel"));
    EXPECT_FALSE(active("GamePlayPanel"));
    EXPECT_FALSE(active("PlayerCars"));
    EXPECT_TRUE(Audio::listenerPaused());
}

TEST_F(DrivingScene, PauseAndResumeFollowTheSoundSetting) {
    // In the stored setting 0 means sound on and 1 means sound off, which the test sees as a
    // listener that stays paused.
    for (int sound : {0, 1}) {
        SCOPED_TRACE(sound);
        Prefs::setInt("sound", sound);
        Audio::setListenerPaused(true);  // as the menu leaves it
        startLevel(2);
        run(2.1);
        EXPECT_EQ(Audio::listenerPaused(), sound == 1);
        ASSERT_TRUE(press("OnClickPause"));
        EXPECT_TRUE(Audio::listenerPaused());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_TRUE(active("PausePanel"));
        EXPECT_FALSE(active("PlayerCars"));
        ASSERT_TRUE(press("OnClickResume"));
        // Resuming goes back to the stored setting instead of simply unpausing, so a player who
        // turned the sound off does not hear it return.
        EXPECT_EQ(Audio::listenerPaused(), sound == 1);
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_FALSE(active("PausePanel"));
        EXPECT_TRUE(active("GamePlayPanel"));
        EXPECT_TRUE(active("PlayerCars"));
    }
}

TEST_F(DrivingScene, HomeWhilePausedReachesTheMenuOneSecondLater) {
    startLevel(4);
    press("OnClickPause");
    ASSERT_EQ(Time::timeScale(), 0.0f);
    ASSERT_TRUE(press("PausePanel/OnClickHome"));
    EXPECT_TRUE(active("loadingPanel"));
    // The pause has set the time scale to 0, yet the wait before the load must still end. At 0.9 s
    // the driving scene is still there, and at 1.05 s the menu has replaced it.
    run(0.9);
    EXPECT_EQ(rt.currentScene(), content::kDrivingScene);
    run(0.15);
    EXPECT_EQ(rt.currentScene(), content::kMenuScene);
    EXPECT_EQ(LevelSelection::Level_No, 4);
}

TEST_F(DrivingScene, NextRestartAndTheLastLevel) {
    // Next raises the level number by one, and 99 may still go to 100. After 100 there is no
    // further level, so the menu loads and the number stays. Restart keeps the number from both
    // the won and the lost panel.
    struct Case { int level; const char* panel; const char* button; int scene; int levelAfter; } cases[] = {
        {5, "levelCompletePanel", "OnClickNext", content::kDrivingScene, 6},
        {99, "levelCompletePanel", "OnClickNext", content::kDrivingScene, 100},
        {100, "levelCompletePanel", "OnClickNext", content::kMenuScene, 100},
        {5, "levelCompletePanel", "OnClickRestart", content::kDrivingScene, 5},
        {5, "levelFailedPanel", "OnClickRestart", content::kDrivingScene, 5},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.level));
        startLevel(c.level);
        if (std::string(c.panel) == "levelCompletePanel") gm().showlevelComplete();
        else gm().showLevelFailed();
        // Taken before the press because the load destroys this controller. An id is compared
        // rather than an address, since a new object may be given the old one's memory.
        const uint64_t before = gm().object().id();
        ASSERT_TRUE(press(std::string(c.panel) + "/" + c.button));
        frames(2);  // the load, then the new scene's start
        EXPECT_EQ(rt.currentScene(), c.scene);
        EXPECT_EQ(LevelSelection::Level_No, c.levelAfter);
        if (c.scene == content::kDrivingScene) {
            ASSERT_NE(GameManager::instance, nullptr);
            EXPECT_NE(gm().object().id(), before);  // a new controller
            EXPECT_EQ(text("LevelNo"), std::to_string(c.levelAfter));
        }
    }
}

TEST_F(DrivingScene, OncePendingALoadIsNotRequestedAgain) {
    // The first press decides. Two presses of Next go from 7 to 8, not 9, and Next after Restart
    // or Home must not change the number either.
    struct Case { std::vector<std::string> presses; int scene; int levelAfter; } cases[] = {
        {{"OnClickNext", "OnClickNext"}, content::kDrivingScene, 8},
        {{"OnClickNext", "OnClickHome"}, content::kDrivingScene, 8},
        {{"OnClickRestart", "OnClickNext"}, content::kDrivingScene, 7},
        {{"OnClickHome", "OnClickNext", "OnClickRestart"}, content::kMenuScene, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presses[0] + " then " + c.presses[1]);
        startLevel(7);
        gm().showlevelComplete();
        for (auto& b : c.presses) press("levelCompletePanel/" + b);
        // Long enough for Home's one-second delay, during which the later presses must not take
        // over the pending load.
        run(1.1);
        EXPECT_EQ(rt.currentScene(), c.scene);
        EXPECT_EQ(LevelSelection::Level_No, c.levelAfter);
    }
}

TEST_F(DrivingScene, TimeScaleTakesOnlyFiniteNonNegativeValues) {
    startLevel(1);
    gm().TimeScale(0.5f);
    EXPECT_EQ(Time::timeScale(), 0.5f);
    // Bad values are ignored rather than clamped: -1 leaves 0.5 in place and does not become 0.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        gm().TimeScale(bad);
        EXPECT_EQ(Time::timeScale(), 0.5f);
    }
    // Zero has to be accepted, as the pause and settings panels stop time with it.
    gm().TimeScale(0);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(DrivingScene, SettingsStopAndRestartTime) {
    startLevel(1);
    press("OnClickSettings");
    EXPECT_TRUE(active("SettingsPanel"));
    EXPECT_EQ(Time::timeScale(), 0.0f);
    press("SettingOff");
    EXPECT_FALSE(active("SettingsPanel"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(DrivingScene, OneAdsManagerSurvivesReloads) {
    startLevel(1);
    AllAdsSettings* first = AllAdsSettings::Instance;
    ASSERT_NE(first, nullptr);
    press("OnClickPause");
    press("PausePanel/OnClickRestart");
    // One frame carries out the load and the next runs the new scene's start, which is where a
    // second manager could appear.
    frames(2);
    EXPECT_EQ(AllAdsSettings::Instance, first);
    int managers = 0;
    // Destroyed objects may still be listed, so they are skipped; counting them could report a
    // manager that is already gone.
    for (SceneObject* o : rt.objects())
        if (!o->destroyed() && o->get<AllAdsSettings>()) ++managers;
    EXPECT_EQ(managers, 1);
    // The record of calls covers the whole run, across the reload.
    EXPECT_EQ(countOf(AllAdsSettings::adCalls(), "HideRectBannerAd"), 2);
}

// ---- driving controls ----

TEST_F(DrivingScene, SpeedListSetsTheMaximumSpeed) {
    startLevel(1);
    auto* car = findComponent<VehicleController>();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->maxSpeed, vehicle::vehicleProfile(0).defaultMaxSpeed);  // the list is not applied at start
    auto* list = obj("m_Dropdown").get<Dropdown>();
    ASSERT_EQ(car->maxSpeed, 50.0f);
    EXPECT_EQ(list->value(), 1);  // but shows the entry of the car's own top speed
    // Entries 0, 1 and 2 stand for 40, 50 and 60. The order matters: 5 and -1 match no entry and
    // follow index 0, so the speed is expected to still read 40.
    struct Case { int index; float speed; } cases[] = {{2, 60}, {1, 50}, {0, 40}, {5, 40}, {-1, 40}};
    for (auto c : cases) {
        SCOPED_TRACE(c.index);
        list->setValue(c.index);
        EXPECT_EQ(car->maxSpeed, c.speed);
    }
}

TEST_F(DrivingScene, GearLeverFlipsAndPulsesTheHandbrake) {
    startLevel(1);
    auto* picture = obj("gearbtn").get<Image>();
    auto* bar = obj("gearbar").get<ScrollBar>();
    auto* handbrake = findObject("Handbrake")->get<HandbrakeButton>();
    EXPECT_EQ(picture->picture, gm().gearimgs[1]);  // starts in drive
    EXPECT_EQ(bar->value(), 0.0f);

    ASSERT_TRUE(press("gearbtn"));
    EXPECT_EQ(picture->picture, gm().gearimgs[0]);
    EXPECT_EQ(bar->value(), 1.0f);
    EXPECT_TRUE(handbrake->pressed);
    EXPECT_EQ(findComponent<VehicleController>()->currentSpeed, 0.0f);
    // The second press comes 0.1 s after the first and must start the handbrake pulse anew. At
    // 0.25 s the first release time has passed but the brake is still held; at 0.35 s it has been
    // let go.
    run(0.1);
    ASSERT_TRUE(press("gearbtn"));
    EXPECT_EQ(picture->picture, gm().gearimgs[1]);
    EXPECT_EQ(bar->value(), 0.0f);
    run(0.15);  // past the first press's release time
    EXPECT_TRUE(handbrake->pressed);
    run(0.1);
    EXPECT_FALSE(handbrake->pressed);
}

TEST_F(DrivingScene, CameraCycleAlternatesFarAndNear) {
    // For vehicle 7 the counter still alternates, but the camera keeps the distance and height it
    // had at the start.
    struct Case { int selected; bool moves; } cases[] = {{0, true}, {4, true}, {7, false}};
    for (auto c : cases) {
        SCOPED_TRACE(c.selected);
        // The counter is static and survives scene loads, so without this reset a case would begin
        // wherever the previous one stopped and the expected steps would be swapped.
        GameManager::Counter = 0;
        Prefs::setInt("SelectedPlayer", c.selected);
        startLevel(2);
        auto* cam = findComponent<ChaseCamera>();
        ASSERT_NE(cam, nullptr);
        const float d0 = cam->distance, h0 = cam->height;
        struct Step { int counter; float distance, height; } steps[] = {
            {1, 4.9f, 2.55f}, {0, 3.6f, 1.2f}, {1, 4.9f, 2.55f}};
        for (auto s : steps) {
            press("OnClickCam");
            EXPECT_EQ(GameManager::Counter, s.counter);
            EXPECT_FLOAT_EQ(cam->distance, c.moves ? s.distance : d0);
            EXPECT_FLOAT_EQ(cam->height, c.moves ? s.height : h0);
        }
    }
}

TEST_F(DrivingScene, ControlTypeFromTheMenuIsAppliedAtStart) {
    // Has to be set before the level starts, because the start step is what passes the stored type
    // on to the on-screen controls.
    GameManagerGlobal::Instance().carContrlSelected = 1;
    startLevel(1);
    EXPECT_EQ(OnScreenControls::scheme, ControlScheme::TouchButtons);
    EXPECT_EQ(GameManagerGlobal::Instance().carContrlSelected, 1);
    EXPECT_FALSE(obj("highlights0").activeSelf());
    EXPECT_TRUE(obj("highlights1").activeSelf());
    EXPECT_FALSE(obj("highlights2").activeSelf());
}

TEST_F(DrivingScene, SelectControlTypeFromTheSettingsPanel) {
    startLevel(1);
    press("OnClickSettings");
    ASSERT_TRUE(press("SelectControlType2"));
    EXPECT_EQ(OnScreenControls::scheme, ControlScheme::Tilt);
    EXPECT_FALSE(active("SettingsPanel"));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(GameManagerGlobal::Instance().carContrlSelected, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(obj("highlights" + std::to_string(i)).activeSelf(), i == 2);

    // Out of range: neither scheme, time nor the stored type change; the stored type stays highlighted.
    press("OnClickSettings");
    auto* controls = findComponent<CarControlType>();
    // Lit by hand so that the rejected call has something to put right: it must turn this
    // highlight off again and leave just the stored type 2 lit.
    controls->highlights[0]->setActive(true);
    controls->SelectControlType(5);
    EXPECT_EQ(OnScreenControls::scheme, ControlScheme::Tilt);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(active("SettingsPanel"));
    EXPECT_EQ(GameManagerGlobal::Instance().carContrlSelected, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(obj("highlights" + std::to_string(i)).activeSelf(), i == 2);
}

TEST_F(DrivingScene, PanelOperationsShowTheirPanels) {
    // The play panel appears after the two-second loading phase, so those two cases wait 2.05 s,
    // while the others are checked at once.
    struct Case { const char* op; double wait; bool play, pause, won, lost, loading; } cases[] = {
        {"showLoading", 0, false, false, false, false, true},
        {"watchVideo", 0, false, false, false, false, false},
        {"showGameplay", 2.05, true, false, false, false, false},
        {"OnClickOK", 2.05, true, false, false, false, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.op);
        startLevel(1);
        // Opens the pause and settings panels first, so that each operation has something to close
        // and the table can tell which ones it does.
        gm().showPause();
        gm().OnClickSettings();
        // Opening the settings stopped time; with the scale left at 0, a wait that counts game
        // time would not end.
        gm().TimeScale(1);
        std::string op = c.op;
        if (op == "showLoading") gm().showLoading();
        else if (op == "watchVideo") gm().watchVideo();
        else if (op == "showGameplay") gm().showGameplay();
        else gm().OnClickOK();
        run(c.wait);
        EXPECT_EQ(active("GamePlayPanel"), c.play);
        EXPECT_EQ(active("PausePanel"), c.pause);
        EXPECT_EQ(active("levelCompletePanel"), c.won);
        EXPECT_EQ(active("levelFailedPanel"), c.lost);
        EXPECT_EQ(active("loadingPanel"), c.loading);
        EXPECT_EQ(active("SettingsPanel"), !c.play);  // only GamePlayActive closes the settings
    }
}

TEST_F(DrivingScene, ContinueByVideoAndRespawn) {
    startLevel(1);
    gm().WatchVideoToContinu();
    // The flag belongs to the class and not to one controller, so it would carry over into the
    // next level if the start step did not clear it.
    EXPECT_TRUE(GameManager::continueVideoSecondary);
    gm().RespawnPlayer();  // after a pause: the car shows again and drives
    EXPECT_TRUE(active("GamePlayPanel"));
    EXPECT_FALSE(active("levelFailedPanel"));
    startLevel(1);
    EXPECT_FALSE(GameManager::continueVideoSecondary);  // the start step clears it
}

TEST_F(DrivingScene, ScriptsReachTheOperationsByName) {
    // Fills the tables that the lookup below searches by class and operation name.
    registerGameplayOperations();
    startLevel(1);
    // Goes through the steps of a call by name: find the class, find the operation, check the
    // arguments, find a live component, and call it. A failed ASSERT returns from this lambda and
    // not from the test, so the expectations after the call still run.
    auto call = [](const std::string& cls, const std::string& op, std::vector<OpArg> args) {
        auto& classes = Operations::classes();
        auto c = classes.find(cls);
        ASSERT_NE(c, classes.end()) << cls;
        auto o = c->second.ops.find(op);
        ASSERT_NE(o, c->second.ops.end()) << op;
        std::string err;
        ASSERT_TRUE(o->second.check(args, err)) << err;
        Component* live = c->second.findLive();
        ASSERT_NE(live, nullptr) << cls;
        o->second.call(*live, args);
    };
    call("GameManager", "TimeScale", {0.5});
    EXPECT_EQ(Time::timeScale(), 0.5f);
    call("CarControlType", "SelectControlType", {int64_t(2)});
    EXPECT_EQ(OnScreenControls::scheme, ControlScheme::Tilt);
    // Choosing a control type also restarts time, which is why the 0.5 set just before is gone.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    call("GameManager", "showlevelComplete", {});
    EXPECT_TRUE(active("levelCompletePanel"));
    call("AllAdsSettings", "LogEvent", {std::string("custom")});
    EXPECT_EQ(AllAdsSettings::analyticsEvents().back(), "custom");
}

// On the real physics: the live car drives into a wall tagged "fail" and the crash counts once.
TEST_F(DrivingScene, DrivingIntoAFailWallCountsOneCrash) {
    startLevel(5);
    run(2.1);
    clearCourse();
    SceneObject* car = findWithTag("Player");
    ASSERT_NE(car, nullptr);
    auto* rules = car->get<PlayerControlM>();
    ASSERT_NE(rules, nullptr);
    // The counter holds the crashes still allowed and runs down, so one crash shows as one less
    // than this value.
    const int before = rules->totalLevelCrashes;
    auto& wall = createObject("TestWall");
    wall.setTag("fail");
    // The box is 2 high and centred 1 above the car's origin, so it stands at ground level in the
    // car's way, 5 units ahead.
    wall.setPosition(car->position() + car->forward() * 5.0f + Vec3(0, 1, 0));
    wall.setRotation(car->rotation());
    wall.add<BoxCollider>().setSize({6, 2, 0.5f});
    // The input is static, so leftovers from earlier driving are cleared before the gas is set,
    // and it is cleared again afterwards for the same reason.
    OnScreenControls::resetInput();
    OnScreenControls::input().gas = 1;
    // The gas stays on for the whole 4 s, so the car keeps pushing at the wall after the hit; the
    // contact must still count as one crash.
    run(4);
    OnScreenControls::resetInput();
    EXPECT_EQ(rules->totalLevelCrashes, before - 1);
    EXPECT_GT(glm::distance(car->position(), content::startPose(5).position), 1.0f);
}

// On the real physics: a pole counts one crash, lets the car through and is solid again behind it.
TEST_F(DrivingScene, DrivingThroughAPoleCountsOneCrashAndItTurnsSolidAgain) {
    startLevel(16);
    run(2.1);
    clearCourse();
    SceneObject* car = findWithTag("Player");
    ASSERT_NE(car, nullptr);
    auto* rules = car->get<PlayerControlM>();
    const Vec3 start = car->position(), ahead = car->forward();
    auto& pole = createObject("TestPole");
    pole.setTag("pole");
    pole.setPosition(start + ahead * 5.0f + Vec3(0, 1, 0));
    pole.setRotation(car->rotation());
    auto& box = pole.add<BoxCollider>();
    box.setSize({4, 2, 0.3f});
    OnScreenControls::resetInput();
    OnScreenControls::input().gas = 1;
    run(5);
    OnScreenControls::resetInput();
    EXPECT_EQ(rules->totalLevelCrashes, 5);
    // The dot product measures progress along the starting direction alone, so sideways drift
    // cannot pass for it. The pole stood at 5, and 8 puts the car beyond it.
    EXPECT_GT(glm::dot(car->position() - start, ahead), 8.0f);  // well past the pole
    // The car could pass because the pole had turned into a trigger; by now it must be solid again
    // and the car's collision flag cleared, or a later hit would not be handled like the first.
    EXPECT_FALSE(box.trigger());
    EXPECT_FALSE(rules->isCollided);
}

// On the real physics: what driving into the course's tagged volumes decides.
TEST_F(DrivingScene, DrivingIntoTaggedVolumes) {
    // Level 20 is ahead of the empty store's progress, so a win pays 250 + 500 = 750, while a coin
    // pays 250. The end point works as a solid contact, and the same tag on a trigger must do
    // nothing.
    struct Case { const char* tag; bool trigger; bool won, lost; int cash; } cases[] = {
        {"EndPoint", false, true, false, 1000 + 750},
        {"EndPoint", true, false, false, 1000},  // a trigger end point does nothing
        {"gameover", true, false, true, 1000},
        {"coin", true, false, false, 1000 + 250},
    };
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " solid"));
        // The first case wins and stores new cash and progress; a fresh store keeps both out of
        // the next case.
        rt.setPrefs(std::make_unique<PreferenceStore>());
        Prefs::setInt("TotalCash", 1000);
        startLevel(20);
        run(2.1);
        clearCourse();
        SceneObject* car = findWithTag("Player");
        ASSERT_NE(car, nullptr);
        auto& volume = createObject("TestVolume");
        volume.setTag(c.tag);
        volume.setPosition(car->position() + car->forward() * 5.0f + Vec3(0, 1, 0));
        volume.setRotation(car->rotation());
        createObject("Marker", &volume);
        createObject("Arrival", &volume).setActive(false);
        auto& box = volume.add<BoxCollider>();
        box.setSize({4, 2, 1});
        box.setTrigger(c.trigger);
        OnScreenControls::resetInput();
        OnScreenControls::input().gas = 1;
        run(2.5);
        OnScreenControls::resetInput();
        // Time goes on after the gas is released, so a result that follows the contact with a
        // delay is seen, and a wrongly accepted trigger has time to show itself.
        run(3.5);
        EXPECT_EQ(active("levelCompletePanel"), c.won);
        EXPECT_EQ(active("levelFailedPanel"), c.lost);
        EXPECT_EQ(Prefs::getInt("TotalCash"), c.cash);
    }
}


TEST_F(DrivingScene, LeavingTheGamePausesItOnlyFromTheInPlayPanel) {
    // What shows when the player leaves; coming back finds the same, or the pause panel.
    const char* panels[] = {"GamePlayPanel", "PausePanel", "levelCompletePanel", "levelFailedPanel", "SettingsPanel"};
    // The member pointer names the operation that brings up the state to leave from; null means
    // the player is simply driving.
    struct Case { const char* name; void (GameManager::*before)(); } cases[] = {
        {"playing", nullptr},
        {"won", &GameManager::showlevelComplete},
        {"lost", &GameManager::showLevelFailed},
        {"settings", &GameManager::OnClickSettings},
        {"paused", &GameManager::showPause},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        startLevel(3);
        run(3);  // the loading panel has gone
        ASSERT_TRUE(active("GamePlayPanel"));
        if (c.before) (gm().*c.before)();
        frames(1);
        // A snapshot of what shows before leaving serves as the expected result, so the cases need
        // not list their panels.
        std::map<std::string, bool> shown;
        for (const char* p : panels) shown[p] = active(p);
        float scale = Time::timeScale();
        rt.focused = false;
        frames(2);
        rt.focused = true;
        frames(2);
        // Leaving while driving is the one case that changes anything: the pause panel replaces
        // the play panel and time stops. The other states must come back exactly as they were.
        if (c.before == nullptr) {
            shown["GamePlayPanel"] = false;
            shown["PausePanel"] = true;
            scale = 0;
        }
        for (const char* p : panels) EXPECT_EQ(active(p), shown[p]) << p;
        EXPECT_EQ(Time::timeScale(), scale);
        // The playing, settings and paused cases end with time stopped, and the scale outlives the
        // scene, so it is restored before the next case runs its three seconds.
        Time::setTimeScale(1);
    }
}

TEST_F(DrivingScene, StoredVolumesApplyWhenTheSceneStartsAndItsSettingsChangeThem) {
    // Volumes are stored as whole percentages and applied as fractions, so 70 becomes 0.7, and
    // moving the slider to 0.55 stores 55.
    Prefs::setInt("effectsVolume", 70);
    Prefs::setInt("engineVolume", 30);
    startLevel(2);
    EXPECT_FLOAT_EQ(Audio::groupVolume("effects"), 0.7f);
    EXPECT_FLOAT_EQ(Audio::groupVolume("engine"), 0.3f);
    EXPECT_EQ(obj("EngineSound").get<AudioSource>()->group, "engine");
    // The in-play settings carry the same two sliders as the menu's.
    auto* effects = obj("SettingsPanel/effectsVolume").get<ScrollBar>();
    auto* engine = obj("SettingsPanel/engineVolume").get<ScrollBar>();
    ASSERT_TRUE(effects && engine);
    EXPECT_FLOAT_EQ(effects->value(), 0.7f);
    EXPECT_FLOAT_EQ(engine->value(), 0.3f);
    engine->setValue(0.55f);
    EXPECT_EQ(Prefs::getInt("engineVolume"), 55);
    EXPECT_FLOAT_EQ(Audio::groupVolume("engine"), 0.55f);
    // Moving one slider must leave the other group's stored value alone.
    EXPECT_EQ(Prefs::getInt("effectsVolume"), 70);
}

TEST_F(DrivingScene, SteeringSensitivityIsStoredOnTheStepsOfItsSlider) {
    // Stored values are brought into 50 to 200 and rounded to steps of 10: 134 becomes 130, 136
    // becomes 140, 5000 becomes 200 and -7 becomes 50. A missing key means 100, but a stored 0 is
    // a real value and becomes 50.
    struct Case {
        bool present;
        int stored;
        int applied;
    } cases[] = {{false, 0, 100}, {true, 130, 130}, {true, 134, 130}, {true, 136, 140},
                 {true, 5000, 200}, {true, -7, 50}, {true, 0, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        rt.setPrefs(std::make_unique<PreferenceStore>());
        if (c.present) Prefs::setInt("steerSensitivity", c.stored);
        startLevel(2);
        EXPECT_EQ(OnScreenControls::steerSensitivity, c.applied);
        EXPECT_EQ(obj("steerSensitivityCaption").get<TextLabel>()->text, "STEERING " + std::to_string(c.applied) + "%");
        EXPECT_EQ(Prefs::hasKey("steerSensitivity"), c.present) << "reading writes nothing";
    }
    // Dragging the slider stores each new step once, not each frame of the drag.
    test::TempDir dir;
    rt.setPrefs(std::make_unique<PreferenceStore>(dir / "prefs.db"));
    startLevel(2);
    int commits = 0;
    // Hooked up after the level has started, so that just the slider's own saves are counted.
    rt.prefs().onCommit = [&] { ++commits; };
    auto& bar = *obj("steerSensitivity").get<ScrollBar>();
    // The slider spans 50 to 200, so the default 100 sits at (100 - 50) / 150 = 1/3.
    EXPECT_NEAR(bar.value(), 1 / 3.0f, 1e-6f);
    // With 50 + 150 * v, 0.333 and 0.34 both round to the current 100 and save nothing. 0.4 gives
    // 110 and is saved, 0.41 gives 111.5 and rounds to the same step, 1.0 gives 200 and is saved,
    // and 2.0 is held at 200.
    for (float v : {0.333f, 0.34f, 0.4f, 0.41f, 1.0f, 2.0f}) bar.setValue(v);
    EXPECT_EQ(commits, 2) << "110 (0.4 and 0.41 are one step), then 200";
    EXPECT_EQ(Prefs::getInt("steerSensitivity"), 200);
    EXPECT_EQ(OnScreenControls::steerSensitivity, 200);
    EXPECT_EQ(obj("steerSensitivityCaption").get<TextLabel>()->text, "STEERING 200%");
}

TEST_F(DrivingScene, CalibrateTiltMakesTheWayTheDeviceIsHeldStraightAhead) {
    startLevel(2);
    GameManager::instance->OnClickSettings();
    ASSERT_TRUE(press("SelectControlType2"));  // closes the settings
    GameManager::instance->OnClickSettings();
    auto said = [&] { return obj("calibrateTxt").get<TextLabel>()->text; };
    // Builds the gravity reading for a device rolled by the given degrees, with 0 as upright. At
    // -15 the x part is 9.81 * sin(15°), about 2.54, so a roll to the left gives a positive x.
    auto heldAt = [](float roll) { return 9.81f * Vec3{-std::sin(glm::radians(roll)), std::cos(glm::radians(roll)), 0}; };
    ASSERT_TRUE(press("CalibrateTilt"));
    EXPECT_EQ(said(), "NO TILT SENSOR");
    // Lying flat puts all of gravity on z. With x and y both 0 there is no roll angle to take as
    // straight ahead, so the calibration is refused.
    Motion::setReading({0, 0, 9.81f});  // flat on a table
    ASSERT_TRUE(press("CalibrateTilt"));
    EXPECT_EQ(said(), "HOLD THE DEVICE UP");
    Motion::setReading(heldAt(-15));
    frames(1);
    EXPECT_LT(OnScreenControls::steerInput(), -0.3f) << "held 15 degrees to the left steers left";
    ASSERT_TRUE(press("CalibrateTilt"));
    EXPECT_EQ(said(), "STRAIGHT AHEAD SET");
    // One degree away from the new neutral of -15 must steer exactly 0, so small hand movements
    // around straight ahead have no effect.
    Motion::setReading(heldAt(-14));
    frames(1);
    EXPECT_EQ(OnScreenControls::steerInput(), 0.0f);
    // The angle is stored as a whole number in hundredths of a degree: -15 * 100 = -1500.
    EXPECT_EQ(Prefs::getInt("tiltNeutral"), -1500) << "kept for the next start";

    // The next scene starts from the stored straight-ahead; a damaged one is brought into range.
    OnScreenControls::tiltNeutral = 0;
    startLevel(3);
    EXPECT_FLOAT_EQ(OnScreenControls::tiltNeutral, -15.0f);
    // 99999 would mean 999.99 degrees, which the start step limits to 180.
    Prefs::setInt("tiltNeutral", 99999);
    startLevel(3);
    EXPECT_FLOAT_EQ(OnScreenControls::tiltNeutral, 180.0f);
}
