// The main menu: start, panels, sound, control type, modes, links, ads, loading.
#include "FrontendFixture.h"
#include "content/GameConfig.h"
#include "engine/render/UiLayout.h"
#include "frontend/RotateSample.h"
#include "frontend/StoreManager.h"
#include "frontend/swipe.h"
#include "platform/Vehicle.h"

namespace {

// Drives the menu scene from the outside. A test seeds the stored preferences, loads the scene,
// presses buttons or calls the manager directly, then reads back panels, pictures, preferences and
// recorded ad calls. Seeding has to come before open, because the start of the scene reads those
// values. screens and only turn the six panels into flags, so one comparison proves both that the
// wanted panel shows and that the other five do not. The carousel tests at the end work with
// pointer positions and simulated time instead of panel flags.
struct Menu : FrontendFixture {
    // Loads the scene afresh on every call, so a second open within a test acts as a restart with
    // whatever preferences are stored by then.
    void open() {
        rt.loadSceneNow(ts::content::kMenuScene);
        frames(1);
    }
    // Looked up again on each call, so no reference to a manager is kept across a scene load.
    MenuManager& menu() { return *MenuManager::instance; }
    // The six screens in the order main, settings, level list, quit, loading, store.
    std::vector<bool> screens() {
        return {active("MenuPanel"), active("SettingPanel"), active("LevelSelectionPanel"),
                active("QuitPanel"), active("LoadingPanel"), active("StorePanel")};
    }
    // The index follows the order used by screens and must be 0 to 5, since it is not checked:
    // only(2) expects the level list alone.
    static std::vector<bool> only(int i) {
        std::vector<bool> v(6, false);
        v[size_t(i)] = true;
        return v;
    }
    // Reads the objects' own flags, so the answer does not depend on the settings panel being
    // open; tests ask right after open, with the main panel showing.
    std::vector<bool> highlights() {
        return {obj("buttonHighlighter0").activeSelf(), obj("buttonHighlighter1").activeSelf(),
                obj("buttonHighlighter2").activeSelf()};
    }
    std::vector<bool> modeHighlights() {
        return {obj("modeselectFunt1/Highlight").activeSelf(), obj("modeselectFunt2/Highlight").activeSelf()};
    }
};

TEST_F(Menu, FirstStartCreatesItsKeysAndAsksForTheMenuAds) {
    open();
    EXPECT_EQ(screens(), only(0));
    // A missing key also reads as 0, so the value alone would not prove that the start created it;
    // hence the pairs of hasKey and getInt.
    EXPECT_TRUE(ts::Prefs::hasKey("isLevelSelection"));
    EXPECT_EQ(ts::Prefs::getInt("isLevelSelection"), 0);
    EXPECT_TRUE(ts::Prefs::hasKey("sound"));
    // The stored switch is inverted: 0 means sound on, 1 means sound off.
    EXPECT_EQ(ts::Prefs::getInt("sound"), 0);
    EXPECT_FALSE(ts::Audio::listenerPaused());
    EXPECT_TRUE(MenuManager::IsSound);
    EXPECT_EQ(picture("OnClickSound"), "sound");
    EXPECT_EQ(highlights(), (std::vector<bool>{true, false, false}));
    // Comparing the whole list fixes the order of the calls and rules out extra ones.
    EXPECT_EQ(AllAdsSettings::adCalls(),
              (std::vector<std::string>{"initMainMenuADs", "ShowBannerAd(TopRight)", "HideRectBannerAd"}));
    EXPECT_EQ(ts::Prefs::getInt("level"), 0);
    EXPECT_TRUE(ts::Prefs::hasKey("level"));
}

TEST_F(Menu, LevelListRequestIsHonouredOnce) {
    ts::Prefs::setInt("isLevelSelection", 1);
    open();
    EXPECT_EQ(screens(), only(2));
    EXPECT_FALSE(active("StoreElements"));
    EXPECT_EQ(ts::Prefs::getInt("isLevelSelection"), 0);
    // The first start put the key back to 0, so a second load without new seeding must land on the
    // main panel.
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    EXPECT_EQ(screens(), only(0));
}

TEST_F(Menu, SoundStoredOffStartsPausedAndTwoPressesComeBack) {
    ts::Prefs::setInt("sound", 1);
    open();
    EXPECT_TRUE(ts::Audio::listenerPaused());
    EXPECT_EQ(picture("OnClickSound"), "soundoff");
    EXPECT_FALSE(MenuManager::IsSound);

    menu().OnClickSetting();
    // Stored 1 goes to 0 here and back to 1 with the second press; listener, picture, preference
    // and IsSound have to change together each time.
    ASSERT_TRUE(press("OnClickSound"));
    EXPECT_FALSE(ts::Audio::listenerPaused());
    EXPECT_EQ(ts::Prefs::getInt("sound"), 0);
    EXPECT_EQ(picture("OnClickSound"), "sound");
    EXPECT_TRUE(MenuManager::IsSound);
    EXPECT_TRUE(logged("info", "music On"));

    ASSERT_TRUE(press("OnClickSound"));
    EXPECT_TRUE(ts::Audio::listenerPaused());
    EXPECT_EQ(ts::Prefs::getInt("sound"), 1);
    EXPECT_EQ(picture("OnClickSound"), "soundoff");
    EXPECT_FALSE(MenuManager::IsSound);
    EXPECT_TRUE(logged("info", "music Off"));
}

TEST_F(Menu, VolumeSlidersShowStoreAndSetTheirGroupsApartFromTheSwitch) {
    ts::Prefs::setInt("effectsVolume", 40);
    ts::Prefs::setInt("engineVolume", 250);  // out of range: read as full
    open();
    // Volumes are stored as whole percent and applied as fractions: 40 becomes 0.4, and 250 is
    // held to 1.0.
    EXPECT_FLOAT_EQ(ts::Audio::groupVolume("effects"), 0.4f);
    EXPECT_FLOAT_EQ(ts::Audio::groupVolume("engine"), 1.0f);
    auto& effects = *obj("effectsVolume").get<ts::ScrollBar>();
    auto& engine = *obj("engineVolume").get<ts::ScrollBar>();
    EXPECT_FLOAT_EQ(effects.value(), 0.4f);
    EXPECT_FLOAT_EQ(engine.value(), 1.0f);

    engine.setValue(0.25f);  // as a drag would
    EXPECT_EQ(ts::Prefs::getInt("engineVolume"), 25);
    EXPECT_FLOAT_EQ(ts::Audio::groupVolume("engine"), 0.25f);
    EXPECT_EQ(ts::Prefs::getInt("effectsVolume"), 40);
    EXPECT_FALSE(ts::Audio::listenerPaused());  // the switch keeps its own meaning
    // Accepts a missing key as well as a stored 0; what must not happen is that moving a volume
    // slider stores the sound as off.
    EXPECT_FALSE(ts::Prefs::hasKey("sound") && ts::Prefs::getInt("sound") != 0);

    // The next start shows what was stored.
    open();
    EXPECT_FLOAT_EQ(obj("engineVolume").get<ts::ScrollBar>()->value(), 0.25f);
}

TEST_F(Menu, TheSteeringSliderStoresTheSensitivityTheDrivingSceneUses) {
    ts::Prefs::setInt("steerSensitivity", 80);
    open();
    auto& bar = *obj("steerSensitivity").get<ts::ScrollBar>();
    // The bar's 0 to 1 spans 50% to 200%, so 80% sits at (80 - 50) / 150 = 0.2.
    EXPECT_FLOAT_EQ(bar.value(), 0.2f);
    EXPECT_EQ(obj("steerSensitivityCaption").get<ts::TextLabel>()->text, "STEERING 80%");
    bar.setValue(0.9f);  // as a drag would: 185%, onto the step of 190
    // 50 + 0.9 * 150 = 185, which goes up to 190. The stored value, the controls' static value and
    // the caption must all carry the stepped number, not the raw one.
    EXPECT_EQ(ts::Prefs::getInt("steerSensitivity"), 190);
    EXPECT_EQ(ts::OnScreenControls::steerSensitivity, 190);
    EXPECT_EQ(obj("steerSensitivityCaption").get<ts::TextLabel>()->text, "STEERING 190%");
}

TEST_F(Menu, UnknownSoundValueChangesNothing) {
    ts::Prefs::setInt("sound", 2);
    // Paused beforehand so that a start which took 2 for "on" would show up as a resumed listener.
    ts::Audio::setListenerPaused(true);
    open();
    EXPECT_TRUE(ts::Audio::listenerPaused());
    EXPECT_TRUE(MenuManager::IsSound);
    EXPECT_EQ(ts::Prefs::getInt("sound"), 2);
}

TEST_F(Menu, ControlTypeButtonsKeepOneHighlight) {
    struct Case {
        int number, expectType;
    };
    // From type 1: a number outside 0..2 keeps the type and shows its highlight.
    const Case cases[] = {{0, 0}, {2, 2}, {1, 1}, {3, 1}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // The chosen type lives outside the scene and survives the load, so it is put back to 1
        // before every case; otherwise a case would start from the previous one's result.
        GameManagerGlobal::Instance().carContrlSelected = 1;
        open();
        EXPECT_EQ(highlights(), (std::vector<bool>{false, true, false}));
        menu().carsettingCntrols(c.number);
        EXPECT_EQ(GameManagerGlobal::Instance().carContrlSelected, c.expectType);
        std::vector<bool> want(3, false);
        // The type doubles as the index of its highlight, so case {3, 1} still expects the middle
        // button lit.
        want[size_t(c.expectType)] = true;
        EXPECT_EQ(highlights(), want);
    }
    // The buttons themselves.
    menu().OnClickSetting();
    ASSERT_TRUE(press("carsettingCntrols2"));
    EXPECT_EQ(GameManagerGlobal::Instance().carContrlSelected, 2);
    EXPECT_EQ(highlights(), (std::vector<bool>{false, false, true}));
}

TEST_F(Menu, ModeButtonsHighlightOneAndIgnoreOthers) {
    open();
    EXPECT_EQ(modeHighlights(), (std::vector<bool>{true, false}));
    ASSERT_TRUE(press("modeselectFunt2"));
    EXPECT_EQ(modeHighlights(), (std::vector<bool>{false, true}));
    // Modes count from 1, so 3 and 0 are the nearest numbers outside the range. Mode 2 was chosen
    // just before, which makes a fall back to mode 1 visible.
    menu().modeselectFunt(3);
    menu().modeselectFunt(0);
    EXPECT_EQ(modeHighlights(), (std::vector<bool>{false, true}));
    ASSERT_TRUE(press("modeselectFunt1"));
    EXPECT_EQ(modeHighlights(), (std::vector<bool>{true, false}));
}

TEST_F(Menu, PanelsFollowTheirButtons) {
    open();
    ASSERT_TRUE(press("OnClickSetting"));
    EXPECT_EQ(screens(), only(1));
    // Stops time first, so that the check for 1.0 below proves ShowMenu sets the scale itself.
    ts::Time::setTimeScale(0);
    ASSERT_TRUE(press("SettingPanel/ShowMenu"));
    EXPECT_EQ(screens(), only(0));
    EXPECT_EQ(ts::Time::timeScale(), 1.0f);
    EXPECT_FALSE(active("StoreElements"));

    ASSERT_TRUE(press("OnclickStore"));
    EXPECT_EQ(screens(), only(5));
    EXPECT_TRUE(active("StoreElements"));
    ASSERT_TRUE(press("StorePanel/BackToMenu"));
    EXPECT_EQ(screens(), only(0));

    // The operation shows the store and touches nothing else, so the display Back hid
    // stays hidden; the scene's PLAY button shows it as well, and the garage has its car.
    menu().OnclickPlay();
    EXPECT_EQ(screens(), only(5));
    EXPECT_FALSE(active("StoreElements"));
    menu().ShowMenu();
    ASSERT_TRUE(press("OnclickPlay"));
    EXPECT_EQ(screens(), only(5));
    EXPECT_TRUE(active("StoreElements"));
    // Checks the car model as well as its container: it counts as shown when the model and
    // everything above it are active.
    EXPECT_TRUE(StoreManager::instance->StoreElements[0]._Element->activeInHierarchy());

    menu().ShowMenu();
    ASSERT_TRUE(press("OnClickPrivecyB"));
    EXPECT_TRUE(active("PrivecyPanel"));
    // This panel opens over the main one instead of replacing it, and it is not among the six in
    // screens, so both are checked by name.
    EXPECT_TRUE(active("MenuPanel"));
    ASSERT_TRUE(press("cross"));
    EXPECT_FALSE(active("PrivecyPanel"));

    ASSERT_TRUE(press("ShowQuit"));
    EXPECT_EQ(screens(), only(3));
    menu().QuitPanel->setActive(true);
    // Sets up a state that normal use does not produce: quit and main showing together. If
    // ShowQuit switched panels again it would hide the main one, so finding it still active proves
    // the early way out.
    menu().MenuPanel->setActive(true);
    menu().ShowQuit();  // already showing: nothing changes
    EXPECT_TRUE(active("MenuPanel"));
    menu().MenuPanel->setActive(false);
    ASSERT_TRUE(press("OnClickNO"));
    EXPECT_EQ(screens(), only(0));
    // NO must close the panel without leaving a quit request behind; the same flag then proves
    // that YES makes one.
    EXPECT_FALSE(ts::Device::quitRequested());
    ASSERT_TRUE(press("ShowQuit"));
    ASSERT_TRUE(press("OnClickYES"));
    EXPECT_TRUE(ts::Device::quitRequested());
}

TEST_F(Menu, StorePageLinksOpenTheConfiguredAddresses) {
    open();
    ASSERT_TRUE(press("OnClickMoreGames"));
    ASSERT_TRUE(press("OnClickRateUs"));
    const auto& cfg = ts::content::gameConfig();
    // Asserted before indexing, and it also shows that each press opened exactly one address.
    ASSERT_EQ(rt.urls.size(), 2u);
    EXPECT_EQ(rt.urls[0].url, cfg.moreGamesUrl);
    EXPECT_EQ(rt.urls[1].url, cfg.rateUsUrl);
    EXPECT_FALSE(rt.urls[0].refused);
    EXPECT_FALSE(rt.urls[1].refused);
}

TEST_F(Menu, AdHooks) {
    open();
    // Drops the calls made by the start of the scene, so the counts below belong to the hooks
    // alone.
    AllAdsSettings::clearRecords();
    menu().showSplashAd();
    // The second call must add nothing: the splash is shown once, and isSplashShowOnce remembers
    // it.
    menu().showSplashAd();
    EXPECT_EQ(count(AllAdsSettings::adCalls(), "ShowSplashInterstitial"), 1);
    EXPECT_TRUE(AllAdsSettings::isSplashShowOnce);

    AllAdsSettings::clearRecords();
    menu().showWatchToVideoAd();
    EXPECT_EQ(ts::Prefs::getString("Reward"), "cash");
    menu().showExitads();
    menu().HideExitAds();
    menu().showMenuads();
    // In order: the rewarded video from showWatchToVideoAd, two entries from showExitads, one from
    // HideExitAds and one from showMenuads.
    EXPECT_EQ(AllAdsSettings::adCalls(),
              (std::vector<std::string>{"ShowSecondaryRewardedVideo", "ShowPrimaryInterstitialSecondaryAd",
                                        "ShowRectBannerAd(BottomRight)", "HideRectBannerAd",
                                        "ShowPrimaryInterstitialSecondaryAd"}));
    menu().WatchVideo();
    EXPECT_TRUE(logged("info", "Video"));
}

TEST_F(Menu, AdRecordKeepsTheLastTenThousandCalls) {
    open();
    AllAdsSettings::clearRecords();
    for (size_t i = 0; i < AllAdsSettings::kMaxRecorded + 50; ++i) menu().showMenuads();
    // Adds two entries, so kMaxRecorded + 52 calls were made and the oldest 52 must be gone. The
    // last three entries are then one from the loop and this pair, still in order.
    menu().showExitads();
    const auto& calls = AllAdsSettings::adCalls();
    ASSERT_EQ(calls.size(), AllAdsSettings::kMaxRecorded);
    EXPECT_EQ(calls[calls.size() - 3], "ShowPrimaryInterstitialSecondaryAd");
    EXPECT_EQ(calls[calls.size() - 2], "ShowPrimaryInterstitialSecondaryAd");
    EXPECT_EQ(calls.back(), "ShowRectBannerAd(BottomRight)");
}

// One stored level value with the list it must produce. Results are level numbers counted from 1,
// while the button objects count from 0.
struct LevelCase {
    int level;
    int lastOpen;  // highest level number whose button is open
    int marked;    // level number of the marked button, 0: none
};

TEST_F(Menu, LevelListOpensTheReachedLevels) {
    // A stored 3 opens levels 1 to 4 and marks 4. At 0 level 1 is open but unmarked; 99 marks the
    // last button; 150 opens all hundred and marks none, as level 151 has no button.
    const LevelCase cases[] = {{0, 1, 0}, {3, 4, 4}, {99, 100, 100}, {150, 100, 0}};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        ts::Prefs::setInt("level", c.level);
        open();
        menu().ShowLevelSelection();
        frames(1);
        const std::string sprite = menu().sibling<LevelSelection>()->spriteUnlockedLevel;
        for (int n = 1; n <= 100; ++n) {
            auto& b = obj("levels" + std::to_string(n - 1));
            std::string label = b.child(0)->get<ts::TextLabel>()->text;
            bool open = n <= c.lastOpen;
            // Each check compares with a flag instead of testing one side, so a locked button that
            // is pressable or a second marked one fails too.
            ASSERT_EQ(b.get<ts::Button>()->interactable, open) << "level " << n;
            ASSERT_EQ(label, open ? std::to_string(n) : "") << "level " << n;
            bool marked = n == c.marked;
            ASSERT_EQ(b.get<ts::Image>()->picture == sprite, marked) << "level " << n;
            ASSERT_EQ(b.get<RotateSample>()->enabled(), marked) << "level " << n;
        }
        EXPECT_TRUE(logged("info", "level value" + std::to_string(c.level)));
    }
}

TEST_F(Menu, LevelButtonsShowTheirBestRuns) {
    ts::Prefs::setInt("level", 4);
    // Times are in milliseconds and are cut to tenths, not rounded: 15530 shows as 0:15.5 and
    // 61999 as 1:01.9, where rounding would give 1:02.0.
    ts::Prefs::setInt("bestTime1", 15530);
    ts::Prefs::setInt("bestStars1", 3);
    ts::Prefs::setInt("bestTime2", 61999);
    ts::Prefs::setInt("bestStars2", 1);
    ts::Prefs::setInt("bestStars3", 7);  // damaged: no best at all
    ts::Prefs::setInt("bestTime3", -20);
    open();
    menu().ShowLevelSelection();
    frames(1);
    struct Case { int level; bool shown; std::string time; int stars; } cases[] = {
        {1, true, "0:15.5", 3}, {2, true, "1:01.9", 1}, {3, false, "", 0}, {4, false, "", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string at = "levels" + std::to_string(c.level - 1) + "/Best";
        EXPECT_EQ(obj(at).activeSelf(), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(text(at + "/Time"), c.time);
        // Stars fill from the left: one star gives star, star_empty, star_empty.
        for (int n = 0; n < 3; ++n) EXPECT_EQ(picture(at + "/Star" + std::to_string(n)), n < c.stars ? "star" : "star_empty");
    }
}

TEST_F(Menu, LevelPressAsksForAdsAndLoadsTheDrivingSceneTwoSecondsLater) {
    ts::Prefs::setInt("level", 9);
    open();
    menu().ShowLevelSelection();
    // Cleared after the list is open, so the comparison below sees just what the level press asks
    // for.
    AllAdsSettings::clearRecords();
    double pressedAt = rt.time();
    ASSERT_TRUE(press("levels6"));
    // Button objects count from 0, so levels6 is level 7.
    EXPECT_EQ(LevelSelection::Level_No, 7);
    EXPECT_EQ(screens(), only(4));
    EXPECT_EQ(AllAdsSettings::adCalls(),
              (std::vector<std::string>{"ShowPrimaryInterstitialSecondaryAd", "ShowRectBannerAd(BottomRight)"}));
    EXPECT_TRUE(logged("info", "abc7"));
    // Stops just short of two seconds to prove that the load has not even begun, rather than begun
    // and not finished.
    run(1.95);
    EXPECT_FALSE(rt.loadPending());
    EXPECT_EQ(menu().asyncLoader, nullptr);
    ASSERT_TRUE(runUntilScene(ts::content::kDrivingScene, 1));
    EXPECT_GE(rt.time() - pressedAt, 2.0);
    EXPECT_LT(rt.time() - pressedAt, 2.1);
    // The chosen level has to outlive the menu scene, since the driving scene comes after it.
    EXPECT_EQ(LevelSelection::Level_No, 7);
}

}  // namespace

namespace {

// The carousel is dragged like a phone's: the press on a card turns into a drag of the
// row, which the scroll bar follows; let go, it snaps to the card nearest the middle, and
// the menu's backdrops take that theme.
TEST_F(Menu, SettingsCarouselDragsSnapsAndShowsTheTheme) {
    open();
    ASSERT_TRUE(press("OnClickSetting"));
    frames(1);
    // Input goes in twice throughout this test: Interaction handles the widgets, ts::Pointer holds
    // the pointer state. Both get the same positions so that they agree on when the drag starts
    // and ends.
    ts::ui::Interaction ia;
    ia.setCanvas(ts::ui::Canvas::forScreen(1920, 1080));
    const ts::ui::Rect row = ts::ui::rectOf(obj("ThemeRow"), ia.canvas());
    const ts::ui::Rect content = ts::ui::rectOf(obj("ThemeRow/Content"), ia.canvas());
    const ts::ui::Rect bar = ts::ui::rectOf(obj("ThemeRow/scrollbar"), ia.canvas());
    EXPECT_GT(content.w, row.w);
    EXPECT_TRUE(row.contains({bar.x, bar.y}) && row.contains({bar.x + bar.w, bar.y + bar.h}))
        << "the scroll bar is clipped away by its row";
    auto* scroll = obj("ThemeRow/scrollbar").get<ts::ScrollBar>();
    auto* sel = obj("swipe").get<swipe>();

    // Grab the card right of the middle (Park) and drag it two cards' travel to the left.
    const ts::Vec2 start = ts::ui::rectOf(obj("WhichBtnClicked1"), ia.canvas()).centre();
    // content.w - row.w is the whole scroll range. Five cards have four steps between them, so
    // they rest at 0, 0.25, 0.5, 0.75 and 1.
    const float travel = (content.w - row.w) / 4;
    int presses = 0;
    obj("WhichBtnClicked1").get<ts::Button>()->addListener([&] { ++presses; });
    ia.pointerDown(start);
    ts::Pointer::press(start);
    for (int i = 1; i <= 10; ++i) {
        // Ten small moves with a frame after each, so the row can follow as it would under a
        // finger. They add up to 1.8 steps, and 1.8 / 4 gives the 0.45 checked below.
        const ts::Vec2 at = start - ts::Vec2(1.8f * travel * float(i) / 10, 0);
        ia.pointerMove(at);
        ts::Pointer::moveTo(at);
        frames(1);
    }
    EXPECT_NEAR(scroll->value(), 0.45f, 0.01f);  // the bar follows the row
    EXPECT_NEAR(sel->scroll_pos, 0.45f, 0.01f);
    ia.pointerUp(start - ts::Vec2(1.8f * travel, 0));
    ts::Pointer::release();
    EXPECT_EQ(presses, 0);  // a drag, not a press
    // Leaves time for the snap: from 0.45 the nearest resting place is 0.5, which is card 2.
    run(2);
    EXPECT_NEAR(scroll->value(), 0.5f, 0.005f);
    EXPECT_NEAR(obj("ThemeRow").get<ts::ScrollView>()->normalizedPosition.x, 0.5f, 0.005f);
    // Harbour is in the middle, drawn larger than its neighbours.
    const ts::ui::Rect chosen = ts::ui::rectOf(obj("WhichBtnClicked2"), ia.canvas());
    EXPECT_NEAR(chosen.centre().x, row.centre().x, 2.0f);
    EXPECT_GT(chosen.w, ts::ui::rectOf(obj("WhichBtnClicked1"), ia.canvas()).w * 1.2f);
    EXPECT_EQ(picture("MenuPanel"), "menu_veil_harbour");  // see-through: the world shows behind it
    EXPECT_EQ(picture("SettingPanel"), "menu_bg_harbour");
    // A tap still presses a card.
    const ts::Vec2 night = ts::ui::rectOf(obj("WhichBtnClicked3"), ia.canvas()).centre();
    ia.pointerDown(night);
    ia.pointerUp(night);
    run(2);
    EXPECT_NEAR(scroll->value(), 0.75f, 0.01f);
    EXPECT_EQ(picture("MenuPanel"), "menu_veil_snow");
}

TEST_F(Menu, SettingsCarouselScrollsToAPressedTheme) {
    open();
    ASSERT_TRUE(press("OnClickSetting"));
    frames(1);
    ASSERT_TRUE(press("WhichBtnClicked3"));
    run(1.5);
    EXPECT_NEAR(obj("ThemeRow/scrollbar").get<ts::ScrollBar>()->value(), 0.75f, 0.01f);
    // The marker belonging to the pressed card takes the second of swipe's colours.
    EXPECT_EQ(obj("imageContent/Image3").get<ts::Image>()->colour, obj("swipe").get<swipe>()->colors[1]);
    EXPECT_NEAR(obj("ThemeRow").get<ts::ScrollView>()->normalizedPosition.x, 0.75f, 0.01f);
}

}  // namespace
