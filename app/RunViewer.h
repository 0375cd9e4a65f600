#pragma once
// Watching the run just won again, from the won panel's WATCH button: the driving scene
// is loaded anew and plays the run's record, on a store in memory so nothing is paid or
// saved twice, with play and pause, 0.25x to 4x, a scrub bar (back is a replay from the
// start, run without drawing up to the place) and a choice of camera. CLOSE goes back to
// the won panel as it was; the saved game is the one from before the viewer opened.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "vehicle/RunRecord.h"

namespace ts {

class PreferenceStore;
class RunKeeper;
class ScrollBar;
class TextLabel;
class UiRect;

class RunViewer : public System {
public:
    static constexpr float kSpeeds[] = {0.25f, 0.5f, 1, 2, 4};
    enum class View { Chase, Near, Top };

    RunViewer(Runtime& rt, RunKeeper& keeper);
    ~RunViewer() override;
    // The viewer of the running session, or nullptr.
    static RunViewer* current();

    bool showing() const { return showing_; }
    bool playing() const;     // showing, not paused and not at the end
    float speed() const { return kSpeeds[speed_]; }
    double position() const;  // seconds of the run played
    double length() const;    // seconds of the run
    // The time the run's clock shows (the HUD's, from the lifted loading cover to the end
    // point), where the run is played to now and at its end.
    double clockNow() const;
    double clockEnd() const;

    void watch();  // the won panel's WATCH
    void playPause();
    void nextSpeed();
    void nextView();
    void seek(double fraction);  // 0 start .. 1 end
    void close();

    void sceneLoaded() override;
    void render() override;
    void frameEnd() override;

private:
    void pace(double realDt, std::vector<double>& frames);
    void restart();
    void buildControls();
    void hidePlayControls(bool hide);
    void frameCamera();
    void finishClose();

    Runtime& rt_;
    RunKeeper& keeper_;
    std::shared_ptr<const RunRecord> run_;
    std::unique_ptr<PreferenceStore> saved_;  // the real store while the viewer shows
    bool showing_ = false, closing_ = false, paused_ = false, updating_ = false;
    bool reloading_ = false;  // the driving scene is being loaded to play from the start
    size_t speed_ = 2;
    View view_ = View::Chase;
    double due_ = 0;          // real time owed to the run at this speed
    long seekTo_ = -1;        // frame to run up to without drawing
    SceneObject* controls_ = nullptr;
    ScrollBar* scrub_ = nullptr;
    std::vector<UiRect*> hidden_;  // the scene's inert controls, out of sight meanwhile
    TextLabel *playText_ = nullptr, *speedText_ = nullptr, *viewText_ = nullptr, *timeText_ = nullptr;
    // The won panel as it showed.
    std::string paid_, result_;
    std::vector<std::string> stars_;
    bool newBest_ = false;
};

}  // namespace ts
