/*
 * Runs one driving scene from set-up to exit. Waking publishes the instance and picks the decor;
 * starting keeps one vehicle and one course and schedules the removal of the loading panel, which
 * starts the clock that each frame advances and shows. An outcome enters through runWon or
 * runLost, which freeze the run, and must arrive before showlevelComplete or showLevelFailed puts
 * it on a panel. The level number sits in LevelSelection and cash and progress in the preferences,
 * so the next scene picks them up from there.
 */
#include "gameplay/GameManager.h"

#include <cmath>
#include <iterator>

#include "ads/AllAdsSettings.h"
#include "gameplay/Cash.h"
#include "gameplay/CarControlType.h"
#include "gameplay/GameManagerGlobal.h"
#include "gameplay/LevelSelection.h"
#include "gameplay/PrefKeys.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/Prefs.h"
#include "platform/Vehicle.h"

using ts::Log::error;
using ts::Log::info;

// Set in wake and null again after onDestroy, so other code has to test it before use.
GameManager* GameManager::instance = nullptr;
bool GameManager::continueVideoSecondary = false;
// The camera toggle, 0 or 1 between presses; being static, it carries over into the next driving
// scene.
int GameManager::Counter = 0;

namespace {

constexpr int kMenuScene = 1, kDrivingScene = 2;
// Level 100 is the last course, but progress ends at 99: a win on level 100 pays kWinCash alone
// and leaves kLevel and kAddLevel as they are.
constexpr int kLastLevel = 100, kLastProgressLevel = 99;

void setActive(ts::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}

// A stored 0 means sound is on. With another value the listener is left as it was, so one that a
// panel paused stays silent.
void unpauseAudioIfSoundOn() {
    if (ts::Prefs::getInt(prefkeys::kSound) == 0) ts::Audio::setListenerPaused(false);
}

AllAdsSettings* ads() { return AllAdsSettings::Instance; }

}  // namespace

void GameManager::wake() {
    instance = this;
    // On a first run the progress mark begins at 1, the level number a win has to reach to move
    // the progress on.
    if (!ts::Prefs::hasKey(prefkeys::kAddLevel)) {
        info("add level key" + std::to_string(ts::Prefs::getInt(prefkeys::kAddLevel)));
        ts::Prefs::setInt(prefkeys::kAddLevel, 1);
    }
    ts::Input::setMultiTouch(true);
    // Pause and settings set the scale to 0 and OnClickRestart does not put it back, so a new
    // scene has to. At 0 the delayed calls, which count scaled time, would not come due.
    ts::Time::setTimeScale(1);

    const int L = LevelSelection::Level_No;
    if (envExtraobjects.size() < kDecorSets)
        error("GameManager: envExtraobjects has " + std::to_string(envExtraobjects.size()) + " entries, " +
              std::to_string(kDecorSets) + " expected");
    // Level 40 shows set 2 alone; level 41 shows sets 0, 1 and 3.
    const bool late = L > kLastEarlyDecorLevel;
    for (size_t i = 0; i < envExtraobjects.size() && i < kDecorSets; ++i)
        setActive(envExtraobjects[i], i == kEarlyDecorSet ? !late : late);
}

void GameManager::onDestroy() {
    // If the next scene's manager has already woken, instance points to that one and must outlast
    // the removal of this one.
    if (instance == this) instance = nullptr;
}

void GameManager::start() {
    continueVideoSecondary = false;
    info("add level in start" + std::to_string(ts::Prefs::getInt(prefkeys::kAddLevel)));

    // Vehicle: keep the chosen one, remove the others.
    if (PlayerCars) {
        int s = ts::Prefs::getInt(prefkeys::kSelectedPlayer);
        const int n = PlayerCars->childCount();
        // The fallback holds for this scene only; the stored selection is not rewritten.
        if (s < 0 || s >= n) {
            error("GameManager: SelectedPlayer " + std::to_string(s) + " has no vehicle (" + std::to_string(n) +
                  " in PlayerCars); using vehicle 0");
            s = 0;
        }
        // The count is taken once and children are fetched by their original index after earlier
        // ones were destroyed, so the loop relies on ts::destroy not shifting the list while it
        // runs.
        for (int i = 0; i < n; ++i) {
            if (i == s) PlayerCars->child(i)->setActive(true);
            else ts::destroy(*PlayerCars->child(i));
        }
    } else {
        error("GameManager: no PlayerCars");
    }

    const int L = LevelSelection::Level_No;
    run = LevelRun{};
    run.best = bests::read(L);
    // Has to follow the vehicle loop: the search wants an active object, and the chosen vehicle is
    // switched on there.
    PlayerNew = ts::findWithTag("Player");
    // Poses are indexed by the level number itself, so level 7 takes child 7.
    ts::SceneObject* pose = playerpositions ? playerpositions->child(L) : nullptr;
    if (!PlayerNew) error("GameManager: no active object tagged Player");
    else if (!pose) error("GameManager: no start pose for level " + std::to_string(L));
    else {
        PlayerNew->setPosition(pose->position());
        PlayerNew->setRotation(pose->rotation());
    }
    info("This Level Value On Game Play" + std::to_string(L));
    activateLevels(kLastLevel, 1);
    if (LevelNo) LevelNo->text = std::to_string(L);
    if (m_Dropdown) {
        // A top speed of 50 preselects entry 1; one that equals none of the limits leaves the
        // entry set in the scene.
        m_Dropdown->onValueChanged.push_back([this](ts::Dropdown& d) { DropdownValueChanged(d); });
        // It shows the entry of the vehicle's own top speed, which it does not apply.
        if (auto* car = ts::findComponent<ts::VehicleController>())
            for (int i = 0; i < int(std::size(kSpeedLimits)); ++i)
                if (kSpeedLimits[i] == car->maxSpeed) m_Dropdown->setValueWithoutNotify(i);
    }
    unpauseAudioIfSoundOn();
    invoke(&GameManager::LoadIngFals, kLoadingPanelSeconds);

    // Hands the remembered choice to this scene's controls. The call also sets the time scale to 1
    // and hides the settings panel.
    if (auto* controls = ts::findComponent<CarControlType>())
        controls->SelectControlType(GameManagerGlobal::Instance().carContrlSelected);
    else
        error("GameManager: no on-screen controls with a CarControlType");
    if (ads()) ads()->HideRectBannerAd();
}

void GameManager::update() {
    if (TotalCash) {
        const int32_t cash = ts::Prefs::getInt(prefkeys::kTotalCash);
        // The empty text means nothing has been formatted yet. Without that test a balance of 0
        // would equal the initial shownCash_ and its text would not be made.
        if (cash != shownCash_ || shownCashText_.empty()) {
            shownCash_ = cash;
            shownCashText_ = std::to_string(cash);
        }
        // Comparing with the label itself also replaces a text that something else wrote there.
        if (TotalCash->text != shownCashText_) TotalCash->text = shownCashText_;
    }
    // A full-screen ad takes the controls: the level's clock waits for the player too.
    if (!ts::modalOverlay()) run.advance(ts::Time::deltaTime());
    if (runTimeTxt) {
        // The clock shows tenths: six frames in a row show the same text.
        if (const long tenths = runTimeTenths(run.time); tenths != shownTenths_ || shownTimeText_.empty()) {
            shownTenths_ = tenths;
            shownTimeText_ = formatRunTime(run.time);
        }
        if (runTimeTxt->text != shownTimeText_) runTimeTxt->text = shownTimeText_;
    }
}

// Keeps the current level's course and destroys the others numbered 1 to TotalModeLevels: on level
// 5 of 100, child 5 is switched on while 1..4 and 6..100 go. The container is switched on only if
// the level lies in that range. A gap in the numbering is passed over silently unless it is the
// current level.
void GameManager::activateLevels(int TotalModeLevels, int childnumber) {
    info("child number" + std::to_string(childnumber));
    if (!LevelsData) {
        error("GameManager: no LevelsData");
        return;
    }
    const int L = LevelSelection::Level_No;
    ts::SceneObject* container = LevelsData->child(childnumber);
    if (!container && TotalModeLevels >= 1)
        error("GameManager: LevelsData has no child " + std::to_string(childnumber));
    for (int idx = 1; container && idx <= TotalModeLevels; ++idx) {
        ts::SceneObject* course = container->child(idx);
        if (idx == L) {
            container->setActive(true);
            if (course) course->setActive(true);
            else error("GameManager: no course " + std::to_string(L));
        } else if (course) {
            ts::destroy(*course);
        }
    }
    // Comes after the container has been fetched, since removing child 0 earlier could shift what
    // childnumber points to.
    if (auto* first = LevelsData->child(0)) ts::destroy(*first);
}

void GameManager::LoadIngFals() {
    setActive(loadingPanel, false);
    run.startClock();
}

// Writes five panels on every call, so a panel whose flag is false is hidden. The settings panel
// is not among them and needs its own call, and the two unnamed flags have no effect.
void GameManager::SetActivePanel(bool isgamply, bool ispause, bool /*islevelDescription*/, bool islevelcomplete,
                                 bool islevelfailed, bool isloading, bool /*iswatchvideo*/) {
    setActive(GamePlayPanel, isgamply);
    setActive(PausePanel, ispause);
    setActive(levelCompletePanel, islevelcomplete);
    setActive(levelFailedPanel, islevelfailed);
    setActive(loadingPanel, isloading);
}

void GameManager::showGameplay() { invoke(&GameManager::GamePlayActive, kGameplayPanelSeconds); }
void GameManager::OnClickOK() { invoke(&GameManager::GamePlayActive, kGameplayPanelSeconds); }

void GameManager::GamePlayActive() {
    SetActivePanel(true, false, false, false, false, false, false);
    setActive(SettingsPanel, false);
}

void GameManager::showLoading() { SetActivePanel(false, false, false, false, false, true, false); }

// Besides freezing time this hides the course and the vehicles, so OnClickResume has to bring back
// both, along with the time scale and the sound.
void GameManager::showPause() {
    SetActivePanel(false, true, false, false, false, false, false);
    ts::Audio::setListenerPaused(true);
    gameplaydataStatus(false);
    showgpAds();
    ts::Time::setTimeScale(0);
}

void GameManager::OnClickPause() { showPause(); }

void GameManager::OnClickResume() {
    if (ads()) ads()->HideRectBannerAd();
    ts::Time::setTimeScale(1);
    gameplaydataStatus(true);
    setActive(PausePanel, false);
    setActive(GamePlayPanel, true);
    unpauseAudioIfSoundOn();
}

void GameManager::showgpAds() {
    if (!ads()) return;
    ads()->ShowPrimaryInterstitialSecondaryAd();
    ads()->ShowRectBannerAd(AdPosition::BottomRight);
}

void GameManager::showlevelComplete() {
    const int L = LevelSelection::Level_No;
    const int32_t levelBefore = ts::Prefs::getInt(prefkeys::kLevel);
    const int32_t addLevel = ts::Prefs::getInt(prefkeys::kAddLevel);
    // With 1000 in the store, paid is 1250. If the level is at or above the stored mark and no
    // higher than 99, finalCash is 1750. Each addition stops at the 32-bit limit instead of
    // wrapping.
    const int32_t paid = cash::add(ts::Prefs::getInt(prefkeys::kTotalCash), kWinCash);
    const bool progress = L >= addLevel && L <= kLastProgressLevel;
    const int32_t finalCash = progress ? cash::add(paid, kProgressBonusCash) : paid;

    // The cash, the progress and the level's best of one win land together or not at
    // all, in one commit.
    ts::Prefs::transaction([&] {
        ts::Prefs::setInt(prefkeys::kTotalCash, finalCash);
        if (progress) {
            ts::Prefs::setInt(prefkeys::kLevel, L);
            ts::Prefs::setInt(prefkeys::kAddLevel, L);
        }
        // The rating is 0 unless runWon was reported, and then the bests stay untouched. record
        // opens a transaction inside this one, so the single commit depends on nested transactions
        // joining the outer one.
        if (run.rating > 0) {
            LevelBest after;
            run.newBest = bests::record(L, run.timeMs(), run.rating, &after);
            run.best = after;
        }
    });

    if (CoinsCompletetxt) CoinsCompletetxt->text = std::to_string(paid);
    // Has to follow the transaction, which sets run.newBest for the notice.
    showRunResult();
    info("complet");
    SetActivePanel(false, false, false, true, false, false, false);
    setActive(GamePlayPanel, false);
    ts::Audio::setListenerPaused(true);
    gameplaydataStatus(false);
    showgpAds();
    // The event carries the stored progress from before this win, not the level just driven.
    if (ads()) ads()->LogEvent("lvlwin_" + std::to_string(levelBefore));
    info("level no" + std::to_string(L));
    info("add level no" + std::to_string(addLevel));
    if (!progress) return;
    info("mdoe value" + std::to_string(ts::Prefs::getInt(prefkeys::kMode)));
    info("level value" + std::to_string(levelBefore));
    info("after add Value" + std::to_string(ts::Prefs::getInt(prefkeys::kLevel)));
}

// The reason comes from run.lost and is an empty text if no loss was reported. Unlike showPause,
// this leaves the time scale alone.
void GameManager::showLevelFailed() {
    SetActivePanel(false, false, false, false, true, false, false);
    if (lostReasonTxt)
        lostReasonTxt->text = run.lost == LevelRun::Lost::Zone ? "You drove into a no-entry zone"
                              : run.lost == LevelRun::Lost::Crashes ? "Crash allowance used up"
                                                                    : "";
    if (coinsFailTxt) coinsFailTxt->text = std::to_string(ts::Prefs::getInt(prefkeys::kTotalCash));
    gameplaydataStatus(false);
    showgpAds();
    if (ads()) ads()->LogEvent("lvlfail_" + std::to_string(ts::Prefs::getInt(prefkeys::kLevel)));
    ts::Audio::setListenerPaused(true);
}

void GameManager::watchVideo() { SetActivePanel(false, false, false, false, false, false, false); }

// After a home press a second passes before a load is pending. The flag covers that gap, in which
// a press on next or restart would otherwise start another load.
bool GameManager::leaving() const { return homePressed_ || ts::Scenes::loadPending(); }

void GameManager::OnClickHome() {
    if (leaving()) return;
    homePressed_ = true;
    // LoadHome is delayed in scaled time, so coming from the pause the scale must be back at 1 or
    // the menu would not load.
    ts::Time::setTimeScale(1);
    setActive(loadingPanel, true);
    invoke(&GameManager::LoadHome, kHomeSeconds);
}

void GameManager::LoadHome() {
    ts::Time::setTimeScale(1);
    ts::Scenes::load(kMenuScene);
}

void GameManager::OnClickNext() {
    if (leaving()) return;
    ts::Time::setTimeScale(1);
    unpauseAudioIfSoundOn();
    setActive(loadingPanel, true);
    setActive(GamePlayPanel, false);
    // Level 99 steps to 100 and loads the driving scene again; level 100 leads to the menu with
    // Level_No unchanged. The step comes before the load because the new scene's wake and start
    // read the number.
    if (LevelSelection::Level_No >= kLastLevel) {
        ts::Scenes::load(kMenuScene);
    } else {
        ++LevelSelection::Level_No;
        ts::Scenes::load(kDrivingScene);
    }
}

// Level_No stays as it is, so the reloaded scene sets up the same course.
void GameManager::OnClickRestart() {
    if (leaving()) return;
    ts::Scenes::load(kDrivingScene);
    unpauseAudioIfSoundOn();
}

void GameManager::OnClickSettings() {
    ts::Time::setTimeScale(0);
    setActive(SettingsPanel, true);
}

void GameManager::OnBackPressed() {
    auto shown = [](ts::SceneObject* o) { return o && o->activeInHierarchy(); };
    if (leaving() || shown(levelCompletePanel) || shown(levelFailedPanel) || shown(loadingPanel)) return;
    // Settings open without hiding the in-play panel, so they are tested first; otherwise the key
    // would pause the game underneath them.
    if (shown(SettingsPanel)) SettingOff();
    else if (shown(PausePanel)) OnClickResume();
    else if (shown(GamePlayPanel)) showPause();
}

void GameManager::SettingOff() {
    ts::Time::setTimeScale(1);
    setActive(SettingsPanel, false);
}

void GameManager::WatchVideoToContinu() {
    invoke(&GameManager::AddHide, kVideoHideSeconds);
    continueVideoSecondary = true;
}

void GameManager::RespawnPlayer() {
    ts::Time::setTimeScale(1);
    setActive(levelFailedPanel, false);
    setActive(PausePanel, false);
    setActive(GamePlayPanel, true);
    if (auto* player = ts::findWithTag("Player"))
        if (auto* body = player->get<ts::Rigidbody>()) body->setKinematic(false);
}

void GameManager::TimeScale(float value) {
    // NaN, infinite and negative values are dropped and the current scale stays; 0 passes and
    // freezes the game.
    if (!std::isfinite(value) || value < 0) return;
    ts::Time::setTimeScale(value);
}

void GameManager::AddHide() {}
void GameManager::ResultFalse() {}
void GameManager::ShowLevelDescription() {}

void GameManager::LoadLevelAsync(const std::string& LevelName) { ALLOperation = ts::Scenes::loadInBackground(LevelName); }

void GameManager::gameplaydataStatus(bool on) {
    setActive(LevelsData, on);
    setActive(PlayerCars, on);
}

// ---- how well the level went ----

void GameManager::runWon(int rating, int crashesUsed) {
    if (run.decided) return;
    run.decide();
    // A rating of 0 becomes 1 and 5 becomes 3. A win must not keep 0, which showlevelComplete
    // takes as unrated.
    run.rating = rating < 1 ? 1 : rating > 3 ? 3 : rating;
    run.crashesUsed = crashesUsed;
    info("parked: " + std::to_string(run.rating) + " stars in " + formatRunTime(run.time));
}

void GameManager::runLost(LevelRun::Lost why, int crashesUsed) {
    if (run.decided) return;
    run.decide();
    run.lost = why;
    run.crashesUsed = crashesUsed;
}

void GameManager::showRunResult() {
    if (runResultTxt)
        runResultTxt->text = "TIME " + formatRunTime(run.time) + "    CRASHES " + std::to_string(run.crashesUsed);
    // Stars fill from the left: a rating of 2 gives pictures 0 and 1 starOn and picture 2 starOff.
    for (size_t i = 0; i < runStars.size(); ++i)
        if (runStars[i]) runStars[i]->picture = int(i) < run.rating ? starOn : starOff;
    setActive(newBest, run.newBest);
}

// ---- driving controls ----

void GameManager::DropdownValueChanged(ts::Dropdown& change) {
    const int index = change.value();
    info("speed" + std::to_string(index));
    // An index without an entry in kSpeedLimits leaves the car's limit unchanged; index 2 sets 60.
    if (index < 0 || index >= int(std::size(kSpeedLimits))) return;
    if (auto* car = ts::findComponent<ts::VehicleController>()) car->maxSpeed = kSpeedLimits[index];
    else error("GameManager: no VehicleController for the speed limit");
}

// Flips the lever, stops the car and holds the handbrake briefly. Picture and bar follow the state
// before the press: the first press shows picture 0 with the bar at 1, and only then does
// isGearPresDown turn true.
void GameManager::gearbtnpressed() {
    // Drops the release still due from an earlier press. With presses at 0 and 0.15 s the
    // handbrake would otherwise let go at 0.2 s; now it holds until 0.35 s.
    cancelInvoke(&GameManager::enablevalue);
    ts::Image* picture = gearbtn ? gearbtn->sibling<ts::Image>() : nullptr;
    const size_t pictureIndex = isGearPresDown ? 1 : 0;
    if (picture && pictureIndex < gearimgs.size()) picture->picture = gearimgs[pictureIndex];
    else error("GameManager: gear lever picture " + std::to_string(pictureIndex) + " missing");
    if (gearbar) gearbar->setValue(isGearPresDown ? 0.0f : 1.0f);

    if (auto* car = ts::VehicleController::live()) {
        // The physics body and the controller each keep a speed, so both are cleared.
        if (auto* body = car->body()) body->setVelocity(ts::Vec3(0.0f));
        car->currentSpeed = 0;
    } else {
        error("GameManager: no VehicleController for the gear lever");
    }
    ts::SceneObject* handbrake = ts::findObject("Handbrake");
    if (auto* button = handbrake ? handbrake->get<ts::HandbrakeButton>() : nullptr) button->pressed = true;
    else error("GameManager: no active Handbrake button");
    invoke(&GameManager::enablevalue, kGearHandbrakeSeconds);
    isGearPresDown = !isGearPresDown;
}

// Looks the button up again instead of keeping a pointer across the delay; if it has gone by then,
// nothing happens.
void GameManager::enablevalue() {
    ts::SceneObject* handbrake = ts::findObject("Handbrake");
    if (auto* button = handbrake ? handbrake->get<ts::HandbrakeButton>() : nullptr) button->pressed = false;
}

void GameManager::OnClickCam() {
    // Presses alternate: 0 becomes 1 and takes the far framing, then 2 is put back to 0 and takes
    // the near one.
    ++Counter;
    info("Counter is " + std::to_string(Counter));
    CameraFraming framing;
    if (Counter == 1) {
        info("Counter in end " + std::to_string(Counter));
        framing = kFarCamera;
    } else {
        Counter = 0;
        info("Counter in 3rd " + std::to_string(Counter));
        framing = kNearCamera;
    }
    const int s = ts::Prefs::getInt(prefkeys::kSelectedPlayer);
    // The toggle has already moved, so for a vehicle outside 0..4 only the camera is left alone.
    if (s < 0 || s > kLastCameraVehicle) return;
    if (auto* cam = ts::findComponent<ts::ChaseCamera>()) {
        cam->distance = framing.distance;
        cam->height = framing.height;
    } else {
        error("GameManager: no ChaseCamera");
    }
}
