/*
 * Binds text names to member functions, one table for each component type, so that a script can
 * call an operation by its name. Filling the tables runs none of the bound methods and touches no
 * component. It has to happen before the first script looks up a name.
 */
#include "gameplay/GameplayOperations.h"

#include "ads/AllAdsSettings.h"
#include "gameplay/CarControlType.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayerControlM.h"
#include "gameplay/SteeringSettings.h"
#include "platform/Operations.h"

// The compiler checks the member pointers but not the strings. Renaming a method means changing
// the pointer here, while changing its string breaks the scripts that use the old one.
void registerGameplayOperations() {
    // Argument types come from the member pointers, so changing a signature such as the seven
    // flags of SetActivePanel also affects the scripts that call it. DropdownValueChanged, runWon
    // and runLost are left out: GameManager::start connects the first to the list, and the other
    // two take the outcome from the contact rules.
    ts::Operations::add<GameManager>("GameManager")
        .op("activateLevels", &GameManager::activateLevels)
        .op("LoadIngFals", &GameManager::LoadIngFals)
        .op("SetActivePanel", &GameManager::SetActivePanel)
        .op("showGameplay", &GameManager::showGameplay)
        .op("OnClickOK", &GameManager::OnClickOK)
        .op("GamePlayActive", &GameManager::GamePlayActive)
        .op("showLoading", &GameManager::showLoading)
        .op("showPause", &GameManager::showPause)
        .op("OnClickPause", &GameManager::OnClickPause)
        .op("OnClickResume", &GameManager::OnClickResume)
        .op("showgpAds", &GameManager::showgpAds)
        .op("showlevelComplete", &GameManager::showlevelComplete)
        .op("showLevelFailed", &GameManager::showLevelFailed)
        .op("watchVideo", &GameManager::watchVideo)
        .op("OnClickHome", &GameManager::OnClickHome)
        .op("LoadHome", &GameManager::LoadHome)
        .op("OnClickNext", &GameManager::OnClickNext)
        .op("OnClickRestart", &GameManager::OnClickRestart)
        .op("OnClickSettings", &GameManager::OnClickSettings)
        .op("SettingOff", &GameManager::SettingOff)
        .op("OnBackPressed", &GameManager::OnBackPressed)
        .op("WatchVideoToContinu", &GameManager::WatchVideoToContinu)
        .op("RespawnPlayer", &GameManager::RespawnPlayer)
        .op("TimeScale", &GameManager::TimeScale)
        .op("AddHide", &GameManager::AddHide)
        .op("ResultFalse", &GameManager::ResultFalse)
        .op("ShowLevelDescription", &GameManager::ShowLevelDescription)
        .op("LoadLevelAsync", &GameManager::LoadLevelAsync)
        .op("gearbtnpressed", &GameManager::gearbtnpressed)
        .op("enablevalue", &GameManager::enablevalue)
        .op("OnClickCam", &GameManager::OnClickCam);

    // A number outside 0..2 coming from a script leaves the control scheme as it is.
    ts::Operations::add<CarControlType>("CarControlType").op("SelectControlType", &CarControlType::SelectControlType);

    ts::Operations::add<SteeringSettings>("SteeringSettings").op("CalibrateTilt", &SteeringSettings::CalibrateTilt);

    ts::Operations::add<PlayerControlM>("PlayerControlM")
        .op("CallComplete", &PlayerControlM::CallComplete)
        .op("LevelFailed", &PlayerControlM::LevelFailed)
        .op("CoinsCashFalse", &PlayerControlM::CoinsCashFalse)
        .op("ChangeMat", &PlayerControlM::ChangeMat)
        .op("ChangeMat1", &PlayerControlM::ChangeMat1)
        .op("Stop", &PlayerControlM::Stop);

    // ShowRectBannerAd, which GameManager calls with an AdPosition, has no name in this table.
    ts::Operations::add<AllAdsSettings>("AllAdsSettings")
        .op("ShowPrimaryInterstitialSecondaryAd", &AllAdsSettings::ShowPrimaryInterstitialSecondaryAd)
        .op("HideRectBannerAd", &AllAdsSettings::HideRectBannerAd)
        .op("ShowSplashInterstitial", &AllAdsSettings::ShowSplashInterstitial)
        .op("ShowInterstitialAd2", &AllAdsSettings::ShowInterstitialAd2)
        .op("InitGamePlayStartADs", &AllAdsSettings::InitGamePlayStartADs)
        .op("initMainMenuADs", &AllAdsSettings::initMainMenuADs)
        .op("ShowSecondaryRewardedVideo", &AllAdsSettings::ShowSecondaryRewardedVideo)
        .op("LogEvent", &AllAdsSettings::LogEvent);
}
