// Scene content that breaks the controller's layout rules: every step that meets a gap
// logs an error and the game goes on.
#include "GameFixture.h"
#include "gameplay/CarControlType.h"
#include "platform/Widgets.h"

using namespace ts;

// Registers a scene whose controller lacks courses, vehicles, pictures and highlights, starts it,
// and then calls the controller's operations one after another. The log is taken twice, once after
// the start and once after the operations, so the errors of each stage are checked apart. The test
// passes when the expected errors are logged and the controller can still move on to the next
// level.
TEST_F(GameFixture, BrokenLayoutLogsErrorsAndNothingCrashes) {
    rt.registerScene(2, "Broken", [] {
        auto& gm = createObject("GameManager").add<GameManager>();
        gm.LevelsData = &createObject("LevelsData");
        createObject("Only", gm.LevelsData);  // no course container
        gm.playerpositions = &createObject("playerpositions");
        for (int i = 0; i < 3; ++i) createObject("Pose" + std::to_string(i), gm.playerpositions);
        gm.PlayerCars = &createObject("PlayerCars");  // no vehicles
        gm.envExtraobjects = {&createObject("envExtraobjects0"), &createObject("envExtraobjects1")};
        gm.m_Dropdown = &createObject("m_Dropdown").add<Dropdown>();
        gm.gearbtn = &createObject("gearbtn").add<Button>();  // no picture, no lever pictures
        createObject("controls").add<CarControlType>();       // no highlights
    });
    LevelSelection::Level_No = 50;
    rt.loadSceneNow(2);
    frames(2);
    // Taking the lines also empties the log, so the second batch holds just what the operations
    // add.
    auto lines = LogCapture::take();
    for (const char* gap : {"envExtraobjects", "SelectedPlayer", "Player", "LevelsData has no child", "highlights"})
        EXPECT_TRUE(loggedContaining(lines, "error", gap)) << gap;

    GameManager& gm = *GameManager::instance;
    gm.m_Dropdown->setValue(2);
    gm.gearbtnpressed();
    gm.OnClickCam();
    gm.showPause();
    gm.OnClickResume();
    gm.showlevelComplete();
    gm.showLevelFailed();
    gm.RespawnPlayer();
    gm.OnClickSettings();
    gm.SettingOff();
    run(1);
    lines = LogCapture::take();
    EXPECT_TRUE(loggedContaining(lines, "error", "VehicleController"));
    EXPECT_TRUE(loggedContaining(lines, "error", "Handbrake"));
    EXPECT_TRUE(loggedContaining(lines, "error", "gear lever picture"));
    // Comes last because it requests a new load; the level number rising from 50 to 51 shows that
    // the controller still works after the errors.
    gm.OnClickNext();
    frames(1);
    EXPECT_EQ(LevelSelection::Level_No, 51);
}
