// From a fresh install through consent and the store to level 1 won, and back to a
// menu whose level list opens level 2.
#include "FrontendFixture.h"
#include "frontend/RotateSample.h"
#include "gameplay/GameManager.h"

namespace {

struct Journey : FrontendFixture {};

TEST_F(Journey, FreshInstallToLevelTwoOpen) {
    rt.loadSceneNow(ts::content::kBootScene);
    run(6.05);
    ASSERT_TRUE(press("OnAgreeButton"));
    ASSERT_TRUE(runUntilScene(ts::content::kMenuScene, 6.1));
    frames(1);

    ASSERT_TRUE(press("OnclickPlay"));
    frames(1);
    EXPECT_TRUE(active("StorePanel"));
    EXPECT_EQ(text("StorePanel/TotalCash"), "100");
    ASSERT_TRUE(press("StorePanel/Buy"));  // vehicle 0 is owned: choose it
    EXPECT_TRUE(active("LevelSelectionPanel"));
    frames(1);
    ASSERT_FALSE(obj("levels1").get<ts::Button>()->interactable);
    ASSERT_TRUE(press("levels0"));
    ASSERT_TRUE(runUntilScene(ts::content::kDrivingScene, 2.2));
    frames(1);
    EXPECT_EQ(LevelSelection::Level_No, 1);
    run(2.5);

    auto* gm = GameManager::instance;
    ASSERT_NE(gm, nullptr);
    gm->showlevelComplete();
    EXPECT_EQ(ts::Prefs::getInt("level"), 1);
    ASSERT_TRUE(press("levelCompletePanel/OnClickHome"));
    ASSERT_TRUE(runUntilScene(ts::content::kMenuScene, 5));
    frames(1);

    auto& level2 = obj("levels1");
    EXPECT_TRUE(level2.get<ts::Button>()->interactable);
    EXPECT_EQ(level2.child(0)->get<ts::TextLabel>()->text, "2");
    EXPECT_TRUE(level2.get<RotateSample>()->enabled());
    EXPECT_FALSE(obj("levels2").get<ts::Button>()->interactable);
    EXPECT_EQ(text("totalcashMenu"), std::to_string(ts::Prefs::getInt("TotalCash")));
    EXPECT_GT(ts::Prefs::getInt("TotalCash"), 100);

    // The next level's button rocks once the list is open.
    MenuManager::instance->ShowLevelSelection();
    run(0.2);
    float z = level2.localEulerAngles().z;
    EXPECT_GT(z, 1.0f);
    EXPECT_LE(z, 14.5f);
    EXPECT_EQ(obj("levels2").localRotation(), ts::Quat(1, 0, 0, 0));
}

}  // namespace
