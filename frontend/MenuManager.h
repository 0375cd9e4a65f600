#pragma once
// The main menu: its panels, the sound setting, the control type handed to the
// driving scene, the menu's ads and the load of the driving scene.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

class MenuManager : public ts::Component {
public:
    static MenuManager* instance;
    static bool IsSound;  // true while sound is on; kept for the whole run

    ts::SceneObject* MenuPanel = nullptr;
    ts::SceneObject* LevelSelectionPanel = nullptr;
    ts::SceneObject* SettingPanel = nullptr;
    ts::SceneObject* QuitPanel = nullptr;
    ts::SceneObject* LoadingPanel = nullptr;
    ts::SceneObject* StorePanel = nullptr;
    ts::SceneObject* PrivecyPanel = nullptr;
    ts::SceneObject* KeysPanel = nullptr;  // the key list, over the settings
    ts::Image* Soundbtn = nullptr;
    std::vector<std::string> SoundOnOff;  // [0] sound on, [1] sound off
    ts::SceneObject* StoreElements = nullptr;
    std::vector<ts::SceneObject*> modebtns;           // each one's first child is its highlight
    std::vector<ts::SceneObject*> buttonHighlighter;  // by control type
    std::shared_ptr<ts::LoadOperation> asyncLoader;
    std::string MoreGamesURL, RateUsURL;

    static constexpr double kLoadDelaySeconds = 2;

    void wake() override;
    void start() override;
    void onDestroy() override;

    void PanelActivity(bool isMenu, bool isSetting, bool isLevelSelection, bool isQuit, bool isLoading,
                       bool isStore);
    void ShowMenu();
    void ShowLevelSelection();
    void OnClickSetting();
    void ShowQuit();
    void OnClickYES();
    void OnClickNO();
    void OnclickStore();
    void OnclickPlay();
    void OnClickPrivecyB();
    void cross();
    void OnClickKeys();
    void CloseKeys();
    // The back key (Esc, a pad's B, a phone's back): closes the open dialog or screen
    // and returns to the menu; on the menu it asks whether to quit; nothing while loading.
    void OnBackPressed();

    void OnClickSound();
    void modeselectFunt(int i);
    void carsettingCntrols(int number);

    void LoadGamePlay();

    void OnClickMoreGames();
    void OnClickRateUs();
    void WatchVideo();
    void OnClickShare();

    void showSplashAd();
    void showMenuads();
    void showWatchToVideoAd();
    void showExitads();
    void HideExitAds();

private:
    void StartLoading();
    void ShowStore(bool isTrue);
    void loadlevelMain();
    void showSoundPicture(size_t which);
    void showHighlight(int type);
};
