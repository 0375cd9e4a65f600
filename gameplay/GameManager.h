#pragma once
// The driving scene's controller: decides the live vehicle and course, answers the
// scene's buttons, and shows the won and lost panels.
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

class GameManager : public ts::Component {
public:
    // Set in the scene.
    ts::SceneObject* GamePlayPanel = nullptr;
    ts::SceneObject* PausePanel = nullptr;
    ts::SceneObject* levelCompletePanel = nullptr;
    ts::SceneObject* levelFailedPanel = nullptr;
    ts::SceneObject* loadingPanel = nullptr;
    ts::SceneObject* SettingsPanel = nullptr;
    ts::SceneObject* CoinsCash = nullptr;
    ts::TextLabel* LevelNo = nullptr;
    ts::TextLabel* TotalCash = nullptr;
    ts::TextLabel* CoinsCompletetxt = nullptr;
    ts::TextLabel* coinsFailTxt = nullptr;
    ts::Dropdown* m_Dropdown = nullptr;
    ts::SceneObject* LevelsData = nullptr;
    ts::SceneObject* playerpositions = nullptr;
    ts::SceneObject* PlayerCars = nullptr;
    std::vector<ts::SceneObject*> envExtraobjects;  // four pieces
    // Driving controls, set in the scene.
    ts::Button* gearbtn = nullptr;            // carries the lever picture as a sibling Image
    std::vector<std::string> gearimgs;        // two pictures
    ts::ScrollBar* gearbar = nullptr;

    // Run time.
    ts::SceneObject* PlayerNew = nullptr;     // the live vehicle
    bool isGearPresDown = false;
    std::shared_ptr<ts::LoadOperation> ALLOperation;

    // Run-wide.
    static GameManager* instance;
    static bool continueVideoSecondary;
    static int Counter;

    void wake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void activateLevels(int TotalModeLevels, int childnumber);
    void LoadIngFals();
    void SetActivePanel(bool isgamply, bool ispause, bool islevelDescription, bool islevelcomplete,
                        bool islevelfailed, bool isloading, bool iswatchvideo);
    void showGameplay();
    void OnClickOK();
    void GamePlayActive();
    void showLoading();
    void showPause();
    void OnClickPause();
    void OnClickResume();
    void showgpAds();
    void showlevelComplete();
    void showLevelFailed();
    void watchVideo();
    void OnClickHome();
    void LoadHome();
    void OnClickNext();
    void OnClickRestart();
    void OnClickSettings();
    void SettingOff();
    void WatchVideoToContinu();
    void RespawnPlayer();
    void TimeScale(float value);
    void AddHide();
    void ResultFalse();
    void ShowLevelDescription();
    void LoadLevelAsync(const std::string& LevelName);

    // Driving controls.
    void DropdownValueChanged(ts::Dropdown& change);
    void gearbtnpressed();
    void enablevalue();
    void OnClickCam();

private:
    void gameplaydataStatus(bool on);
    // True once this scene is on its way out (a load is pending or home was pressed).
    bool leaving() const;
    bool homePressed_ = false;
};
