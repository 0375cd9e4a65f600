#pragma once
// Interface layout and pointer interaction, with no graphics dependency.
// Canvas coordinates: reference units, origin at the bottom left, y up. The canvas
// is the 1920x1080 reference scaled to the screen by the geometric mean of the
// width and height ratios, so its short side stretches to the screen's aspect.
//
// UiRect semantics: on an axis where anchorMin == anchorMax the rect's size on that
// axis is `size`; where they differ the rect spans the anchors plus `size` (so a
// full-screen rect has anchors 0..1 and size 0). The pivot sits at the anchor
// reference point plus anchoredPosition. Placed on its object, the object's x and y scale
// then grow or shrink the rect about the pivot (its children lay out in the scaled rect).
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/CanvasSize.h"
#include "platform/Math.h"
#include "platform/SceneObject.h"

namespace ts {
class Button;
class Dropdown;
class ScrollBar;
class ScrollView;
class TouchControl;
class UiRect;
}  // namespace ts

namespace ts::ui {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const Rect&) const = default;
};

struct Canvas {
    float width = kCanvasWidth, height = kCanvasHeight;  // in reference units
    float scale = 1;                                     // screen pixels per unit
    int pixelWidth = 1920, pixelHeight = 1080;
    static Canvas forScreen(int pixelWidth, int pixelHeight);
    // Screen pixel (origin top left, y down) to canvas point.
    Vec2 fromPixel(Vec2 px) const { return {px.x / scale, height - px.y / scale}; }
};

// The rect of a widget object in canvas units (the whole canvas for an object with
// no UiRect, or a UiRect without a UiRect parent: then the parent is the canvas).
Rect rectOf(const SceneObject& obj, const Canvas& canvas);
Rect layout(const UiRect& r, const Rect& parent);
// layout() scaled by the object's own x and y scale about the pivot.
Rect placed(const SceneObject& obj, const UiRect& r, const Rect& parent);

// How a widget is turned on the canvas, p -> R p + t: its object's rotation about the
// z axis (positive: counter-clockwise as seen) about its pivot, after its parents' turns,
// so children turn with their parent. Layout ignores it; drawing and hit-testing follow it.
struct Turn {
    float cs = 1, sn = 0;
    Vec2 t{0.0f, 0.0f};
    bool identity() const { return cs == 1 && sn == 0 && t.x == 0 && t.y == 0; }
    Vec2 apply(Vec2 p) const { return {cs * p.x - sn * p.y + t.x, sn * p.x + cs * p.y + t.y}; }
    Vec2 undo(Vec2 p) const {
        const Vec2 q = p - t;
        return {cs * q.x + sn * q.y, -sn * q.x + cs * q.y};
    }
    // `degrees` about `centre` (in this turn's own frame) first, then this turn.
    Turn then(float degrees, Vec2 centre) const;
};
// The object's own turn in degrees: its local rotation seen along the z axis.
float zDegrees(const SceneObject& obj);
// Where the object's widgets are drawn: its turn and those of its widget parents.
Turn turnOf(const SceneObject& obj, const Canvas& canvas);
// Whether a canvas point falls on the object's rect as drawn (turned).
bool hits(const SceneObject& obj, Vec2 p, const Canvas& canvas);

// The roots in drawing order: those without an Overlay by creation, then the overlays
// by their order (creation order among equals). Fills `out` (its room is kept, so a
// caller that keeps it draws without allocating).
void rootsInDrawOrder(const std::vector<SceneObject*>& all, std::vector<SceneObject*>& out);
// Every object active in the hierarchy that carries a UiRect, in drawing order: the
// roots as above, each depth first (children draw over their parents).
std::vector<SceneObject*> drawOrder(const std::vector<SceneObject*>& all);

// Where a scroll view places its content: normalizedPosition 0 puts the content's
// left (or bottom) edge at the viewport's, 1 its right (or top) edge.
Rect scrolledContent(const ScrollView& v, const Rect& viewport, Rect content);

// Pointer interaction with the widgets: buttons press on release inside (after a
// press that began on them), scroll bars and scroll views drag, drop-down lists open
// on a click and take a choice on the next.
class Interaction {
public:
    struct Hit {
        SceneObject* object = nullptr;  // topmost widget under the point
        Button* button = nullptr;
        ScrollBar* scrollBar = nullptr;
        Dropdown* dropdown = nullptr;
        ScrollView* scrollView = nullptr;
        TouchControl* control = nullptr;  // a control that takes the finger itself
        int option = -1;  // entry of the open drop-down list under the point
    };

    void setCanvas(const Canvas& c) { canvas_ = c; }
    const Canvas& canvas() const { return canvas_; }
    // The widget under a canvas point, topmost first; blocking images stop the search.
    Hit hitTest(Vec2 p) const;

    void pointerDown(Vec2 p);
    void pointerMove(Vec2 p);
    // Returns the button pressed by this release, or nullptr.
    Button* pointerUp(Vec2 p);
    void cancel();

    // Called when an object goes away, so no state points at it.
    void forget(const SceneObject& obj);

    Button* heldButton() const { return held_; }
    bool heldInside() const { return heldInside_; }
    Dropdown* openDropdown() const { return open_; }
    // Rect of entry i of the open drop-down list.
    Rect optionRect(const Dropdown& d, int i) const;
    // Called after a click reached a button (sound, haptics).
    std::function<void(Button&)> onClick;

private:
    Canvas canvas_;
    Button* held_ = nullptr;
    bool heldInside_ = false;
    Dropdown* open_ = nullptr;
    Dropdown* downOnDropdown_ = nullptr;
    int downOption_ = -1;
    ScrollBar* dragBar_ = nullptr;
    ScrollView* dragView_ = nullptr;
    ScrollView* pendingView_ = nullptr;  // a press on a button in it may become its drag
    static constexpr float kDragSlop = 20;  // canvas units a press moves before it is a drag
    Vec2 dragStart_{0.0f};
    Vec2 dragStartValue_{0.0f};
};

// Every finger (the mouse is one) on its way to the interface. A finger that goes down on
// a touch control belongs to that control until it lifts. The first other finger is the
// primary pointer (Pointer): it presses buttons, drags scroll bars and views and opens
// lists through the Interaction. While multi-touch is off only the first finger down
// counts. All fingers show in Touches::current().
class Fingers {
public:
    explicit Fingers(Interaction& ui) : ui_(ui) {}
    ~Fingers();

    // Start of a frame's input: clears the touches' per-frame deltas (once per frame,
    // however many finger sources a run has) and lets go of fingers whose control is
    // hidden, disabled, gone or under a modal overlay.
    void newFrame(uint64_t frame);
    void down(int id, Vec2 p);
    void move(int id, Vec2 p);
    void up(int id, Vec2 p);
    // Every finger lifts (a lost window focus, the end of a run).
    void liftAll();
    void forget(const SceneObject& obj);

    bool isDown(int id) const { return fingers_.count(id) > 0; }
    Vec2 positionOf(int id) const;  // where finger `id` is (the origin when it is not down)
    // The control holding finger `id`, or nullptr.
    TouchControl* controlOf(int id) const;
    static constexpr int kNone = -1000000;

private:
    struct Finger {
        TouchControl* control = nullptr;  // null: the primary pointer, or a finger going nowhere
        Vec2 at{0.0f};
    };
    void release(int id, Finger& f);
    Interaction& ui_;
    int primary_ = kNone;
    std::map<int, Finger> fingers_;
};

// Handle rect of a scroll bar: a fifth of the track, along its long side.
Rect scrollHandle(const ScrollBar& bar, const Rect& track);

}  // namespace ts::ui
