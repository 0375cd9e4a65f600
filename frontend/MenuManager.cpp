/*
 * Runs the main menu scene by switching panels on and off, and keeps the sound and control
 * settings in step with their pictures and highlights. Most screen changes go through
 * PanelActivity, which sets six panels together; the keys and privacy panels lie outside it and
 * are switched by their own methods. Starting a game shows the loading panel, waits, then loads in
 * the background. Ads are requested only while an AllAdsSettings instance exists.
 */
#include "frontend/MenuManager.h"

#include "ads/AllAdsSettings.h"
#include "frontend/SetActive.h"
#include "frontend/StoreManager.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/PrefKeys.h"
#include "platform/Log.h"
#include "platform/Prefs.h"

MenuManager* MenuManager::instance = nullptr;
bool MenuManager::IsSound = true;

void MenuManager::wake() { instance = this; }

void MenuManager::onDestroy() {
    // Clears the pointer only if it is still this object's, so a newer menu that has already woken
    // keeps its place.
    if (instance == this) instance = nullptr;
}

void MenuManager::start() {
    if (!ts::Prefs::hasKey(prefkeys::kIsLevelSelection)) ts::Prefs::setInt(prefkeys::kIsLevelSelection, 0);
    if (ts::Prefs::getInt(prefkeys::kIsLevelSelection) == 1) {
        ShowLevelSelection();
        // The flag works once: a stored 1 opens the level list this time, and the reset makes the
        // next start show the menu.
        ts::Prefs::setInt(prefkeys::kIsLevelSelection, 0);
    } else {
        PanelActivity(true, false, false, false, false, false);
    }

    if (!ts::Prefs::hasKey(prefkeys::kSound)) ts::Prefs::setInt(prefkeys::kSound, 0);
    // The stored value is the reverse of IsSound: 0 means audible, 1 means paused. Any other value
    // leaves the listener, the picture and IsSound as they were.
    int sound = ts::Prefs::getInt(prefkeys::kSound);
    if (sound == 0) {
        ts::Audio::setListenerPaused(false);
        showSoundPicture(0);
        IsSound = true;
    } else if (sound == 1) {
        ts::Audio::setListenerPaused(true);
        showSoundPicture(1);
        IsSound = false;
    }

    showHighlight(GameManagerGlobal::Instance().carContrlSelected);

    if (auto* ads = AllAdsSettings::Instance) {
        ads->initMainMenuADs();
        ads->ShowBannerAd(AdPosition::TopRight);
        ads->HideRectBannerAd();
    }
}

// The flags put the setting before the level selection, although the calls below run the other way
// round; callers must follow the parameter order.
void MenuManager::PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit, bool isLoading,
                                bool isStore) {
    setActive(MenuPanel, isMenu);
    setActive(LevelSelectionPanel, isLevelSelection);
    setActive(SettingPanel, isSetting);
    setActive(QuitPanel, isQuit);
    setActive(LoadingPanel, isLoading);
    setActive(StorePanel, isStore);
}

void MenuManager::ShowMenu() {
    ShowStore(false);
    PanelActivity(true, false, false, false, false, false);
    // Restores normal speed in case the game was paused or slowed.
    ts::Time::setTimeScale(1);
}

void MenuManager::ShowLevelSelection() {
    ShowStore(false);
    PanelActivity(false, false, true, false, false, false);
}

void MenuManager::OnClickSetting() {
    // The keys panel is not among the six, so it is closed here, or it could reappear with the
    // settings.
    setActive(KeysPanel, false);
    PanelActivity(false, true, false, false, false, false);
}

void MenuManager::ShowQuit() {
    // A repeated call returns early and leaves the panels alone.
    if (QuitPanel && QuitPanel->activeSelf()) return;
    PanelActivity(false, false, false, true, false, false);
}

void MenuManager::OnClickYES() { ts::Device::quit(); }

void MenuManager::OnClickNO() { ShowMenu(); }

void MenuManager::OnclickStore() {
    ShowStore(true);
    PanelActivity(false, false, false, false, false, true);
}

void MenuManager::OnclickPlay() {
    // Only these two panels change; StoreElements stays as it was, unlike in OnclickStore.
    setActive(MenuPanel, false);
    setActive(StorePanel, true);
}

void MenuManager::StartLoading() { PanelActivity(true, false, false, false, false, false); }

void MenuManager::ShowStore(bool isTrue) {
    setActive(StoreElements, isTrue);
    if (!isTrue) return;
    // A dialogue left open from an earlier visit is closed when the store opens.
    if (auto* store = ts::findComponent<StoreManager>())
        if (store->_DialoguePanel && store->_DialoguePanel->activeSelf()) store->_DialoguePanel->setActive(false);
}

void MenuManager::OnClickKeys() { setActive(KeysPanel, true); }

void MenuManager::CloseKeys() { setActive(KeysPanel, false); }

void MenuManager::OnClickPrivecyB() { setActive(PrivecyPanel, true); }

void MenuManager::cross() {
    setActive(PrivecyPanel, false);
    setActive(MenuPanel, true);
}

// Closes one layer per press. Keys and privacy are tested first because they open without hiding
// the panel beneath: with the keys open over the settings, the first press closes the keys and the
// next returns to the menu. From the bare menu, a press asks about quitting.
void MenuManager::OnBackPressed() {
    auto shown = [](ts::SceneObject* o) { return o && o->activeInHierarchy(); };
    // Ignored while loading, so the player cannot leave a game that is about to start.
    if (shown(LoadingPanel) || ts::Scenes::loadPending()) return;
    if (shown(KeysPanel)) {
        CloseKeys();
    } else if (shown(PrivecyPanel)) {
        cross();
    } else if (shown(QuitPanel)) {
        OnClickNO();
        HideExitAds();
    } else if (shown(SettingPanel) || shown(LevelSelectionPanel) || shown(StorePanel)) {
        ShowMenu();
    } else if (shown(MenuPanel)) {
        ShowQuit();
        showExitads();
    }
}

// Picture 0 stands for sound on and 1 for sound off, matching the stored value.
void MenuManager::showSoundPicture(size_t which) {
    if (Soundbtn && which < SoundOnOff.size()) Soundbtn->picture = SoundOnOff[which];
}

void MenuManager::OnClickSound() {
    if (IsSound) {
        ts::Audio::setListenerPaused(true);
        ts::Prefs::setInt(prefkeys::kSound, 1);
        showSoundPicture(1);
        ts::Log::info("music Off");
    } else {
        ts::Audio::setListenerPaused(false);
        ts::Prefs::setInt(prefkeys::kSound, 0);
        showSoundPicture(0);
        ts::Log::info("music On");
    }
    // Flipped last, since the branch above depends on the state before the press.
    IsSound = !IsSound;
}

void MenuManager::modeselectFunt(int i) {
    // Only the mode buttons the scene has; anything else leaves the highlights alone.
    if (i < 1 || size_t(i) > modebtns.size() || modebtns.size() < 2) return;
    for (size_t k = 0; k < 2; ++k)
        if (modebtns[k]) setActive(modebtns[k]->child(0), false);
    // The argument counts from 1, so 2 lights the second button's first child.
    if (auto* b = modebtns[size_t(i - 1)]) setActive(b->child(0), true);
}

void MenuManager::showHighlight(int type) {
    if (type >= 0 && size_t(type) < buttonHighlighter.size()) setActive(buttonHighlighter[size_t(type)], true);
}

// A number outside 0 to 2 changes no choice: with 1 selected, passing 5 clears the highlights and
// lights 1 again.
void MenuManager::carsettingCntrols(int number) {
    for (auto* h : buttonHighlighter) setActive(h, false);
    auto& global = GameManagerGlobal::Instance();
    if (number >= 0 && number <= 2) global.carContrlSelected = number;
    showHighlight(global.carContrlSelected);
}

// The loading panel goes up first and the load follows after the delay; until then the back button
// is ignored because that panel is shown.
void MenuManager::LoadGamePlay() {
    PanelActivity(false, false, false, false, true, false);
    invoke(&MenuManager::loadlevelMain, kLoadDelaySeconds);
}

void MenuManager::loadlevelMain() {
    // Shown again in case another call switched panels during the delay.
    PanelActivity(false, false, false, false, true, false);
    asyncLoader = ts::Scenes::loadInBackground(2);
}

void MenuManager::OnClickMoreGames() { ts::Device::openUrl(MoreGamesURL); }

void MenuManager::OnClickRateUs() { ts::Device::openUrl(RateUsURL); }

void MenuManager::WatchVideo() { ts::Log::info("Video"); }

void MenuManager::OnClickShare() {}

void MenuManager::showSplashAd() {
    if (AllAdsSettings::isSplashShowOnce) return;
    // The flag belongs to AllAdsSettings, not to this menu, so a newly created menu does not
    // repeat the splash ad.
    AllAdsSettings::isSplashShowOnce = true;
    if (auto* ads = AllAdsSettings::Instance) ads->ShowSplashInterstitial();
}

void MenuManager::showMenuads() {
    if (auto* ads = AllAdsSettings::Instance) ads->ShowPrimaryInterstitialSecondaryAd();
}

void MenuManager::showWatchToVideoAd() {
    // The reward kind is stored before the video is requested, so it is already in place while the
    // ad runs.
    ts::Prefs::setString(prefkeys::kReward, "cash");
    if (auto* ads = AllAdsSettings::Instance) ads->ShowSecondaryRewardedVideo();
}

void MenuManager::showExitads() {
    if (auto* ads = AllAdsSettings::Instance) {
        ads->ShowPrimaryInterstitialSecondaryAd();
        ads->ShowRectBannerAd(AdPosition::BottomRight);
    }
}

// Takes down only the rectangular banner that showExitads put up.
void MenuManager::HideExitAds() {
    if (auto* ads = AllAdsSettings::Instance) ads->HideRectBannerAd();
}
