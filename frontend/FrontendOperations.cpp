/*
 * Binds text names to member functions of the menu, settings, level list, store and privacy
 * components, so that a script can drive the same methods the screens use. Each block names a
 * class once and chains its operations onto that entry. Nothing is called here; registration has
 * to run before a script can use one of these names.
 */
#include "frontend/FrontendOperations.h"

#include "frontend/KeyRebinding.h"
#include "frontend/LoadMainMenu.h"
#include "frontend/MenuManager.h"
#include "frontend/ShareAppLink.h"
#include "frontend/StoreManager.h"
#include "frontend/privacyPolicy.h"
#include "gameplay/LevelSelection.h"
#include "platform/Operations.h"

void registerFrontendOperations() {
    using ts::Operations;
    // The string is the name a script uses and the member pointer is what runs, so renaming a
    // method in C++ leaves scripts working as long as its string stays.
    Operations::add<privacyPolicy>("privacyPolicy")
        .op("LoadingMenu", &privacyPolicy::LoadingMenu)
        .op("OnAgreeButton", &privacyPolicy::OnAgreeButton)
        .op("OnCloseButton", &privacyPolicy::OnCloseButton)
        .op("movetonextscene", &privacyPolicy::movetonextscene);
    // Rebind takes a row counted from 0 and only starts the wait; the key is bound by a later
    // update, so a script has to press the key after this call.
    Operations::add<KeyRebinding>("KeyRebinding")
        .op("Rebind", &KeyRebinding::Rebind)
        .op("ResetKeys", &KeyRebinding::ResetKeys);
    // Called this way the scene loads at once, without the delay that start puts before it.
    Operations::add<LoadMainMenu>("LoadMainMenu").op("LoadMain", &LoadMainMenu::LoadMain);
    // PanelActivity takes its six flags in the order menu, setting, level selection, quit,
    // loading, store. modeselectFunt counts its buttons from 1, carsettingCntrols from 0.
    Operations::add<MenuManager>("MenuManager")
        .op("PanelActivity", &MenuManager::PanelActivity)
        .op("ShowMenu", &MenuManager::ShowMenu)
        .op("ShowLevelSelection", &MenuManager::ShowLevelSelection)
        .op("OnClickSetting", &MenuManager::OnClickSetting)
        .op("ShowQuit", &MenuManager::ShowQuit)
        .op("OnClickYES", &MenuManager::OnClickYES)
        .op("OnClickNO", &MenuManager::OnClickNO)
        .op("OnclickStore", &MenuManager::OnclickStore)
        .op("OnclickPlay", &MenuManager::OnclickPlay)
        .op("OnClickPrivecyB", &MenuManager::OnClickPrivecyB)
        .op("cross", &MenuManager::cross)
        .op("OnClickKeys", &MenuManager::OnClickKeys)
        .op("CloseKeys", &MenuManager::CloseKeys)
        .op("OnBackPressed", &MenuManager::OnBackPressed)
        .op("OnClickSound", &MenuManager::OnClickSound)
        .op("modeselectFunt", &MenuManager::modeselectFunt)
        .op("carsettingCntrols", &MenuManager::carsettingCntrols)
        .op("LoadGamePlay", &MenuManager::LoadGamePlay)
        .op("OnClickMoreGames", &MenuManager::OnClickMoreGames)
        .op("OnClickRateUs", &MenuManager::OnClickRateUs)
        .op("WatchVideo", &MenuManager::WatchVideo)
        .op("OnClickShare", &MenuManager::OnClickShare)
        .op("showSplashAd", &MenuManager::showSplashAd)
        .op("showMenuads", &MenuManager::showMenuads)
        .op("showWatchToVideoAd", &MenuManager::showWatchToVideoAd)
        .op("showExitads", &MenuManager::showExitads)
        .op("HideExitAds", &MenuManager::HideExitAds);
    // onClickLevel takes the level counted from 1, the same number the level buttons pass.
    Operations::add<LevelSelection>("LevelSelection")
        .op("LevelStatus", &LevelSelection::LevelStatus)
        .op("onClickLevel", &LevelSelection::onClickLevel)
        .op("onClickBack", &LevelSelection::onClickBack)
        .op("OnClickNext", &LevelSelection::OnClickNext);
    Operations::add<StoreManager>("StoreManager")
        .op("Next", &StoreManager::Next)
        .op("Previous", &StoreManager::Previous)
        .op("Buy", &StoreManager::Buy)
        .op("BackToMenu", &StoreManager::BackToMenu)
        .op("AddCashWatchVideo", &StoreManager::AddCashWatchVideo)
        .op("RewardForWatchVideo", &StoreManager::RewardForWatchVideo)
        .op("RewardForWatchVideo2", &StoreManager::RewardForWatchVideo2)
        .op("DailyReward", &StoreManager::DailyReward);
    Operations::add<ShareAppLink>("ShareAppLink").op("shareText", &ShareAppLink::shareText);
}
