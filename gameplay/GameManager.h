#pragma once
// The driving scene's controller: decides the live vehicle and course, answers the
// scene's buttons, and shows the won and lost panels.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/LevelRun.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Widgets.h"

class GameManager : public ts::Component {
public:
    // Cash of a win: paid on every win, plus a bonus when the win moves the progress on.
    static constexpr int kWinCash = 250;
    static constexpr int kProgressBonusCash = 500;
    // Delays, in seconds of scaled time.
    static constexpr double kLoadingPanelSeconds = 2;   // the loading panel stays after start
    static constexpr double kGameplayPanelSeconds = 2;  // before the in-play panel returns
    static constexpr double kHomeSeconds = 1;           // the loading panel shows before the menu loads
    static constexpr double kVideoHideSeconds = 0.5;    // after the continue video is asked for
    static constexpr double kGearHandbrakeSeconds = 0.2;  // the car is held after a gear change
    // The chase camera's two framings, taken in turn by the camera button.
    struct CameraFraming {
        float distance, height;
    };
    static constexpr CameraFraming kFarCamera{4.9f, 2.55f};
    static constexpr CameraFraming kNearCamera{3.6f, 1.2f};
    static constexpr int kLastCameraVehicle = 4;  // vehicles 0..4 take the framings
    // The speed limits of the drop-down list's entries, km/h.
    static constexpr float kSpeedLimits[] = {40, 50, 60};
    // The decor sets around the yard: set 2 up to this level, the other three after it.
    static constexpr size_t kDecorSets = 4;
    static constexpr size_t kEarlyDecorSet = 2;
    static constexpr int kLastEarlyDecorLevel = 40;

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

    // How well the level is played, set in the scene: the HUD clock, the won panel's
    // time, crashes, stars and best notice, the lost panel's reason.
    ts::TextLabel* runTimeTxt = nullptr;
    ts::TextLabel* runResultTxt = nullptr;
    std::vector<ts::Image*> runStars;  // three
    ts::SceneObject* newBest = nullptr;
    ts::TextLabel* lostReasonTxt = nullptr;
    // The pictures of an earned and an unearned star.
    std::string starOn = "star", starOff = "star_empty";

    // Run time.
    LevelRun run;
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
    // The back key (Esc, a phone's back key): closes the settings panel, resumes from the
    // pause, pauses during play; nothing over the won, lost and loading panels.
    void OnBackPressed();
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

    // The contact rules report the outcome: a win rated 1..3 with the crashes it used, or a
    // loss and why. The first report stops the clock; later ones change nothing.
    void runWon(int rating, int crashesUsed);
    void runLost(LevelRun::Lost why, int crashesUsed);

private:
    void gameplaydataStatus(bool on);
    void showRunResult();
    // True once this scene is on its way out (a load is pending or home was pressed).
    bool leaving() const;
    bool homePressed_ = false;
    // What the HUD's cash and clock show, so their texts are made only when that changes.
    int32_t shownCash_ = 0;
    long shownTenths_ = -1;
    std::string shownCashText_, shownTimeText_;
};
