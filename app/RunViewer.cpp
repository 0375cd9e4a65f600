#include "app/RunViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

#include "app/RunKeeper.h"
#include "content/Scenes.h"
#include "content/ui/Widgets.h"
#include "engine/store/PreferenceStore.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelRun.h"
#include "gameplay/PlayerControlM.h"
#include "platform/Engine.h"
#include "platform/Vehicle.h"

namespace ts {

namespace {
RunViewer* g_viewer = nullptr;
using namespace content::ui;
const char* kViewNames[] = {"CHASE", "NEAR", "TOP"};
}  // namespace

RunViewer::RunViewer(Runtime& rt, RunKeeper& keeper) : rt_(rt), keeper_(keeper) {
    rt_.addSystem(this);
    g_viewer = this;
}

RunViewer::~RunViewer() {
    if (showing_) {
        rt_.pace = nullptr;
        if (saved_) rt_.swapPrefs(std::move(saved_));
    }
    keeper_.recorder().heldBack = nullptr;  // the keeper outlives the viewer
    if (g_viewer == this) g_viewer = nullptr;
    rt_.removeSystem(this);
}

RunViewer* RunViewer::current() { return g_viewer; }

bool RunViewer::playing() const {
    return showing_ && !paused_ && run_ && keeper_.recorder().framesPlayed() + 1 < run_->frames();
}

double RunViewer::position() const {
    if (!run_) return 0;
    double t = 0;
    const size_t n = std::min(keeper_.recorder().playing() ? keeper_.recorder().framesPlayed() : 0, run_->frames());
    for (size_t i = 0; i < n; ++i) t += run_->frameTimes[i];
    return t;
}

double RunViewer::length() const {
    double t = 0;
    if (run_)
        for (size_t i = 0; i + 1 < run_->frames(); ++i) t += run_->frameTimes[i];
    return t;
}

double RunViewer::clockNow() const {
    GameManager* gm = GameManager::instance;
    return showing_ && gm ? std::min(gm->run.time, clockEnd()) : 0;
}

double RunViewer::clockEnd() const { return run_ ? run_->runTimeMs / 1000.0 : 0; }

void RunViewer::watch() {
    if (showing_) return;
    if (auto won = keeper_.lastWon()) run_ = won;
    GameManager* gm = GameManager::instance;
    if (!run_ || run_->frames() < 2 || !gm) return;
    paid_ = gm->CoinsCompletetxt ? gm->CoinsCompletetxt->text : std::string();
    result_ = gm->runResultTxt ? gm->runResultTxt->text : std::string();
    stars_.clear();
    for (Image* s : gm->runStars) stars_.push_back(s ? s->picture : std::string());
    newBest_ = gm->newBest && gm->newBest->activeSelf();
    // The replayed drive pays, counts and saves into a copy; the saved game stays as it is.
    auto copy = std::make_unique<PreferenceStore>();
    for (const auto& [key, value] : rt_.prefs().values()) {
        if (const auto* i = std::get_if<int32_t>(&value)) copy->setInt(key, *i);
        else copy->setString(key, std::get<std::string>(value));
    }
    saved_ = rt_.swapPrefs(std::move(copy));
    showing_ = true;
    closing_ = false;
    paused_ = false;
    speed_ = 2;
    view_ = View::Chase;
    seekTo_ = -1;
    rt_.pace = [this](double realDt, std::vector<double>& frames) { pace(realDt, frames); };
    restart();
}

void RunViewer::restart() {
    due_ = 0;
    reloading_ = true;
    keeper_.playNext(run_);
    rt_.requestLoad(content::kDrivingScene, false);
}

void RunViewer::pace(double realDt, std::vector<double>& frames) {
    RunRecorder& rec = keeper_.recorder();
    if (!run_ || !rec.playing() || reloading_) return;  // the scene is on its way
    // The last frame is the one that showed the won panel: the viewer stops before it.
    const size_t last = run_->frames() - 1;
    size_t at = rec.framesPlayed();
    if (seekTo_ >= 0) {
        while (at < size_t(seekTo_) && at < last) frames.push_back(run_->frameTimes[at++]);
        seekTo_ = -1;
        return;
    }
    if (paused_ || at >= last) return;
    due_ += realDt * double(speed());
    while (at < last && due_ + 1e-9 >= run_->frameTimes[at] && frames.size() < 32) {
        due_ -= run_->frameTimes[at];
        frames.push_back(run_->frameTimes[at++]);
    }
    if (at >= last) due_ = 0;
}

void RunViewer::playPause() {
    if (!showing_) return;
    if (!playing() && run_ && keeper_.recorder().framesPlayed() + 1 >= run_->frames()) {
        paused_ = false;  // at the end: from the start again
        seek(0);
        return;
    }
    paused_ = !paused_;
    due_ = 0;
}

void RunViewer::nextSpeed() { speed_ = (speed_ + 1) % std::size(kSpeeds); }

void RunViewer::nextView() { view_ = View((int(view_) + 1) % 3); }

void RunViewer::seek(double fraction) {
    if (!showing_ || !run_ || !std::isfinite(fraction)) return;
    const long last = long(run_->frames()) - 1;
    const long target = std::clamp(long(std::lround(std::clamp(fraction, 0.0, 1.0) * double(last))), 0L, last);
    seekTo_ = target;
    if (size_t(target) < keeper_.recorder().framesPlayed()) restart();  // back: from the start, undrawn
}

void RunViewer::close() {
    if (!showing_ || closing_ || !run_) return;
    // The run is played to its end first, undrawn: the car parked, the level decided.
    closing_ = true;
    seekTo_ = long(run_->frames()) - 1;
}

void RunViewer::frameEnd() {
    if (closing_ && (!run_ || keeper_.recorder().framesPlayed() + 1 >= run_->frames())) finishClose();
}

void RunViewer::finishClose() {
    closing_ = false;
    showing_ = false;
    rt_.pace = nullptr;
    keeper_.recorder().stop();
    keeper_.recorder().passThrough = nullptr;
    keeper_.recorder().heldBack = nullptr;
    if (saved_) rt_.swapPrefs(std::move(saved_));
    if (controls_) destroy(*controls_);
    controls_ = nullptr;
    hidePlayControls(false);
    scrub_ = nullptr;
    view_ = View::Chase;
    frameCamera();
    // The won panel again, as it showed; the replayed drive's own end (its panel, its pay)
    // never comes.
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    gm->cancelInvoke();
    for (SceneObject* o : rt_.objects())
        if (auto* rules = o->get<PlayerControlM>()) rules->cancelInvoke();
    gm->SetActivePanel(false, false, false, true, false, false, false);
    if (gm->CoinsCompletetxt) gm->CoinsCompletetxt->text = paid_;
    if (gm->runResultTxt) gm->runResultTxt->text = result_;
    for (size_t i = 0; i < gm->runStars.size() && i < stars_.size(); ++i)
        if (gm->runStars[i]) gm->runStars[i]->picture = stars_[i];
    if (gm->newBest) gm->newBest->setActive(newBest_);
    Audio::setListenerPaused(true);
}

void RunViewer::sceneLoaded() {
    controls_ = nullptr;
    scrub_ = nullptr;
    hidden_.clear();  // they went with the scene
    GameManager* gm = GameManager::instance;
    if (rt_.currentScene() != content::kDrivingScene || !gm) {
        if (showing_) finishClose();
        run_.reset();
        return;
    }
    if (!showing_) run_.reset();
    reloading_ = false;
    if (gm->levelCompletePanel)
        button(*gm->levelCompletePanel, "OnClickWatchReplay", kCentre, {360, 190}, {190, 90}, "WATCH",
               [this] { watch(); }, theme::flat(theme::kPanelHome));
    if (showing_) buildControls();
}

void RunViewer::buildControls() {
    SceneObject* canvas = rt_.find("Canvas");
    if (!canvas) return;
    auto& root = createObject("ReplayViewer", canvas);
    fill(root);
    controls_ = &root;
    keeper_.recorder().passThrough = &root;
    // Back (Esc, a pad's B, a phone's back key) leaves the viewer, as it leaves every screen.
    keeper_.recorder().heldBack = [this](Button& b) {
        if (b.object().name() == "OnBackPressed") close();
    };
    // The bar spans the screen at every shape: the buttons keep their size at its ends and
    // the scrub bar takes the width between them.
    auto stretched = [](SceneObject& o, float left, float right, float y, float height) {
        UiRect* r = o.get<UiRect>();
        if (!r) r = &o.add<UiRect>();
        r->anchorMin = {0, 0};
        r->anchorMax = {1, 0};
        r->pivot = {0, 0};
        r->anchoredPosition = {left, y};
        r->size = {-(left + right), height};
    };
    auto& barCard = card(root, "ReplayBar", kBottom, {0, 16}, {0, 150}, "rounded", {0.08f, 0.1f, 0.16f, 0.85f});
    stretched(barCard.object(), 20, 20, 16, 150);
    // Over the scrub bar: the title at its left (over the world it would cover the course's
    // signs), the time at its right.
    constexpr float kScrubLeft = 490, kScrubRight = 610, kTitleWidth = 240;
    auto& title = label(root, "ReplayTitle", kBottomLeft, {kScrubLeft, 112}, {kTitleWidth, 44}, "REPLAY",
                        theme::kCaptionFont, theme::kGold);
    title.align = TextLabel::Align::Left;
    auto caption = [](Button& b) { return b.object().findChild("Text")->get<TextLabel>(); };
    playText_ = caption(button(root, "ReplayPlay", kBottomLeft, {40, 41}, {220, 100}, "PAUSE", [this] { playPause(); },
                               theme::flat(theme::kPanelGo)));
    speedText_ = caption(button(root, "ReplaySpeed", kBottomLeft, {280, 41}, {170, 100}, "1x", [this] { nextSpeed(); },
                                theme::flat(theme::kSlate)));
    auto& bar = createObject("ReplayScrub", &root);
    stretched(bar, kScrubLeft, kScrubRight, 70, 40);
    scrub_ = &bar.add<ScrollBar>();
    scrub_->onValueChanged.push_back([this](float v) {
        if (!updating_) seek(v);
    });
    timeText_ = &label(root, "ReplayTime", kBottomLeft, {0, 0}, {0, 0}, "", theme::kCaptionFont);
    stretched(timeText_->object(), kScrubLeft + kTitleWidth + 10, kScrubRight, 112, 44);
    timeText_->align = TextLabel::Align::Right;
    viewText_ = caption(button(root, "ReplayCamera", kBottomRight, {-240, 41}, {340, 100}, "CAMERA: CHASE",
                               [this] { nextView(); }, theme::flat(theme::kSlate)));
    button(root, "ReplayClose", kBottomRight, {-40, 41}, {180, 100}, "CLOSE", [this] { close(); },
           theme::flat(theme::kPanelHome));
    hidePlayControls(true);
}

void RunViewer::hidePlayControls(bool hide) {
    if (!hide) {
        for (UiRect* r : hidden_) r->hidden = false;
        hidden_.clear();
        return;
    }
    // The record works them (the gear lever's presses, the speed list's choices), so they
    // stay active; a player's taps on them would do nothing, so they are out of sight.
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->GamePlayPanel) return;
    for (const char* name : {"carcontrolbuttons", "gearbtn", "OnClickCam", "OnClickSettings", "OnClickPause",
                             "SpeedCaption", "m_Dropdown"})
        if (SceneObject* o = gm->GamePlayPanel->findChild(name))
            if (auto* r = o->get<UiRect>(); r && !r->hidden) {
                r->hidden = true;
                hidden_.push_back(r);
            }
    // The loading cover of the scene loaded to play the run: the watcher sees the car
    // waiting at the start instead.
    if (gm->loadingPanel)
        if (auto* r = gm->loadingPanel->get<UiRect>(); r && !r->hidden) {
            r->hidden = true;
            hidden_.push_back(r);
        }
}

void RunViewer::frameCamera() {
    auto* cam = findComponent<ChaseCamera>();
    VehicleController* car = VehicleController::live();
    if (!cam || !car) return;
    if (view_ == View::Top) {
        cam->setEnabled(false);
        const SceneObject& o = car->object();
        Vec3 fwd = o.rotation() * Vec3(0, 0, 1);
        float yaw = glm::degrees(std::atan2(fwd.x, fwd.z));
        cam->object().setPosition(o.position() + Vec3(0, 16, 0) - Vec3(fwd.x, 0, fwd.z) * 3.0f);
        cam->object().setEulerAngles({78, yaw, 0});
        return;
    }
    cam->setEnabled(true);
    const GameManager::CameraFraming f = view_ == View::Near ? GameManager::kNearCamera : GameManager::kFarCamera;
    cam->distance = f.distance;
    cam->height = f.height;
}

void RunViewer::render() {
    if (!showing_ || !controls_) return;
    frameCamera();
    const double len = length(), pos = position();
    if (scrub_) {
        updating_ = true;
        scrub_->setValue(len > 0 ? float(pos / len) : 0.0f);
        updating_ = false;
    }
    if (playText_) playText_->text = playing() ? "PAUSE" : "PLAY";
    if (speedText_) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%gx", double(speed()));
        speedText_->text = buf;
    }
    if (viewText_) viewText_->text = std::string("CAMERA: ") + kViewNames[int(view_)];
    // The run's clock, as the HUD and the won panel show it; the bar spans the whole record.
    if (timeText_) timeText_->text = formatRunTime(clockNow()) + " / " + formatRunTime(clockEnd());
}

}  // namespace ts
