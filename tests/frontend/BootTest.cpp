// The boot sequence: background, consent, loading screen, main menu.
#include <array>

#include "FrontendFixture.h"
#include "frontend/LoadMainMenu.h"

namespace {

// Plays the boot scene on simulated time and checks which screen shows, what is saved and when the
// menu loads. A test boots, runs the clock to just before a change and then just past it, presses
// a panel button where the stored consent calls for one, and reads the preferences. The background
// and the loading screen take about six seconds each, and the loading count starts when the
// consent panel is answered or skipped.
struct Boot : FrontendFixture {
    void boot() { rt.loadSceneNow(ts::content::kBootScene); }
    // Screens in the order background, consent, loading.
    std::array<bool, 3> screens() { return {active("BG"), active("PrivacyPanel"), active("loadingPanel")}; }
};

TEST_F(Boot, FreshInstallWaitsOnTheConsentPanelThenLoadsTheMenu) {
    boot();
    run(5.9);
    EXPECT_EQ(screens(), (std::array<bool, 3>{true, false, false}));
    run(0.2);
    EXPECT_EQ(screens(), (std::array<bool, 3>{false, true, false}));
    run(30);  // no limit on the consent panel
    EXPECT_EQ(rt.currentScene(), ts::content::kBootScene);
    // The key stays absent while the panel waits and is 1 once boot has moved on to loading, by a
    // press or straight from the background.
    EXPECT_FALSE(ts::Prefs::hasKey("rectset"));

    ASSERT_TRUE(press("OnAgreeButton"));
    EXPECT_FALSE(active("BG"));
    EXPECT_TRUE(active("loadingPanel"));
    EXPECT_EQ(ts::Prefs::getInt("privacy"), 1);
    EXPECT_EQ(ts::Prefs::getInt("rectset"), 1);
    // The six seconds count from the press, not from the boot, which by now lies over 36 seconds
    // back.
    run(5.9);
    EXPECT_EQ(rt.currentScene(), ts::content::kBootScene);
    run(0.2);
    EXPECT_EQ(rt.currentScene(), ts::content::kMenuScene);
}

TEST_F(Boot, ReturningPlayerGoesFromBackgroundToLoadingAtSixSeconds) {
    ts::Prefs::setInt("privacy", 1);
    boot();
    run(6.05);
    EXPECT_EQ(screens(), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(ts::Prefs::getInt("rectset"), 1);
    run(5.8);
    EXPECT_EQ(rt.currentScene(), ts::content::kBootScene);
    run(0.2);
    EXPECT_EQ(rt.currentScene(), ts::content::kMenuScene);
    // The ads manager of the boot scene is the one the menu uses; the menu's copy went away.
    ASSERT_NE(AllAdsSettings::Instance, nullptr);
    EXPECT_EQ(AllAdsSettings::Instance->object().sceneIndex(), ts::content::kBootScene);
    int managers = 0;
    for (auto* o : rt.objects())
        if (!o->destroyed() && o->get<AllAdsSettings>()) ++managers;
    EXPECT_EQ(managers, 1);
}

// Only exactly 1 skips the panel; accepting writes 1 only over 0; closing writes nothing.
TEST_F(Boot, ConsentRules) {
    struct Case {
        int stored;  // -1: absent
        const char* button;
        bool panelShown;
        int storedAfter;  // -1: still absent
    };
    const Case cases[] = {
        {-1, "OnAgreeButton", true, 1},
        {-1, "OnCloseButton", true, -1},
        {0, "OnAgreeButton", true, 1},
        {2, "OnAgreeButton", true, 2},
        {2, "OnCloseButton", true, 2},
        {1, nullptr, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("privacy ") + std::to_string(c.stored) + " " + (c.button ? c.button : "-"));
        // The cases share one runtime, so each needs an empty store: the 1 saved by the first
        // would otherwise skip the panel in the second.
        rt.setPrefs(std::make_unique<ts::PreferenceStore>());
        if (c.stored >= 0) ts::Prefs::setInt("privacy", c.stored);
        boot();
        run(6.05);
        EXPECT_EQ(active("PrivacyPanel"), c.panelShown);
        if (c.button) {
            ASSERT_TRUE(press(c.button));
        }
        EXPECT_TRUE(active("loadingPanel"));
        if (c.storedAfter < 0) {
            EXPECT_FALSE(ts::Prefs::hasKey("privacy"));
        } else {
            EXPECT_EQ(ts::Prefs::getInt("privacy"), c.storedAfter);
        }
        EXPECT_TRUE(runUntilScene(ts::content::kMenuScene, 6.1));
    }
}

TEST_F(Boot, PressingBothButtonsStillLoadsTheMenuOnce) {
    boot();
    run(6.05);
    ASSERT_TRUE(press("OnCloseButton"));
    run(1);
    ASSERT_TRUE(press("OnAgreeButton"));
    // The close at 6.05 s is due to load the menu near 12.05 s, the agree a second later near
    // 13.05 s. The limit ends near 12.15 s, so the menu has to come from the first press.
    EXPECT_TRUE(runUntilScene(ts::content::kMenuScene, 5.1));
    EXPECT_EQ(ts::Prefs::getInt("privacy"), 1);
    run(2);  // the second routine ended with the boot scene
    EXPECT_EQ(rt.currentScene(), ts::content::kMenuScene);
}

TEST_F(Boot, LoadMainMenuGoesToTheMenuAfterFourSeconds) {
    rt.registerScene(7, "Loader", [] { ts::createObject("Loader").add<LoadMainMenu>(); });
    rt.loadSceneNow(7);
    // 3.95 s and then 0.1 s more put the change between 3.95 and 4.05 s.
    run(3.95);
    EXPECT_EQ(rt.currentScene(), 7);
    run(0.1);
    EXPECT_EQ(rt.currentScene(), ts::content::kMenuScene);
}

}  // namespace
