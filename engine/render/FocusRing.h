#pragma once
// The keyboard's and gamepad's way through the interface: one focused widget at a time,
// shown by a ring around it, moved by the navigation actions (Input::navigation: arrow
// keys, a pad's d-pad or stick) and pressed by Enter or A.
//
// What can take the focus is what a tap could reach: a button, slider or drop-down list
// active in the hierarchy, interactable, not under a modal overlay, and on top at its
// centre (a dialog over a screen hides the screen's buttons). Widgets in a scroll view
// count while the view can be reached, even scrolled out of sight; focusing one scrolls
// it into view. On-screen driving controls never take the focus.
//
// - The ring shows from the first navigation action, which only brings it up: on the
//   screen's FirstFocus widget, or else the one nearest the middle. A tap or click hides
//   it again.
// - Up, down, left and right move to the nearest widget that way, favouring those in
//   line with the focused one; with none that way the focus stays.
// - Press presses a focused button; on a slider it does nothing, and left and right (up
//   and down on an upright one) move its value a step; on a drop-down list it takes the
//   next entry and left and right step through them.
// - When the focused widget goes (its screen closed), the focus moves to the new screen's
//   first widget.
// - While driving controls are uncovered (the level is being played) the actions are
//   left to the driving and the ring hides: the arrows steer then.
//
// The ring is an overlay root named "FocusRing" drawn over everything, made on first use
// and kept across scene loads.
#include <functional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"
#include "platform/Widgets.h"

namespace ts::ui {

class FocusRing : public System {
public:
    struct Style {
        std::string picture;                // of each of the ring's sides (none: plain colour)
        Color colour{0.3f, 0.88f, 1, 1};  // apart from the gold the screens mark choices with
        Color outline{0.02f, 0.04f, 0.1f, 0.85f};  // a dark edge round it, for light screens
        float thickness = 7;                // canvas units
        float outlineWidth = 3;             // on each side of the ring
        float margin = 10;                  // from the widget's edge to the ring
    };
    static constexpr float kSliderStep = 0.1f;
    static constexpr int kOverlayOrder = 1000;  // over the ad cards too

    FocusRing();
    explicit FocusRing(Style style);
    ~FocusRing() override;
    // The ring of this run, or nullptr.
    static FocusRing* current();

    void afterUpdate() override;
    void objectDestroyed(SceneObject& obj) override;

    // One action, as afterUpdate takes them from Input::navigation().
    void navigate(Input::NavAction action);
    // The focused widget's object while the ring shows, else nullptr.
    SceneObject* focused() const { return visible_ ? focused_ : nullptr; }
    // True while driving controls are uncovered: navigation is left alone.
    bool driving() const;

    // A press of the focus reached a button (for its click sound).
    std::function<void(Button&)> onPress;

private:
    Canvas canvas() const;
    bool focusable(SceneObject& o, const Interaction& hits) const;
    SceneObject* firstFocus(const Interaction& hits) const;
    SceneObject* neighbour(SceneObject& from, Input::NavAction dir, const Interaction& hits) const;
    void focus(SceneObject* o);
    void scrollIntoView(SceneObject& o);
    bool adjust(SceneObject& o, Input::NavAction dir);  // sliders and lists take the move
    void press(SceneObject& o);
    void hide();
    void placeRing(bool on);

    Style style_;
    SceneObject* focused_ = nullptr;
    bool showing_ = false;  // keys or a pad lead (until a tap)
    bool visible_ = false;  // the ring is on screen
    uint64_t pointerPresses_ = 0;
    SceneObject* ring_ = nullptr;
    UiRect* sides_[8] = {};  // the outline's four, then the ring's
};

}  // namespace ts::ui
