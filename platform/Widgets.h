#pragma once
// Interface widgets. Positions are in the 1920x1080 reference canvas.
#include <functional>
#include <string>
#include <vector>

#include "platform/CanvasSize.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace ts {

// Placement of a widget inside its parent rect. The object's x and y scale grow or shrink
// the rect about the pivot (text with it); its rotation about z turns the widget and its
// children about the pivot (positive: counter-clockwise as seen), drawn and hit so.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};
    // Out of sight while its object stays active: the widget and everything in it are
    // neither drawn nor hit by pointers, fingers or the focus ring. Its buttons still take
    // presses made by code (a replayed run's).
    bool hidden = false;
};
// Whether a widget or one of its widget parents is hidden.
bool hiddenInHierarchy(const SceneObject& obj);

// A screen: a group of widgets switched on and off together.
class Panel : public Component {};

class Button : public Component {
public:
    bool interactable = true;
    std::vector<std::function<void()>> onClick;
    void addListener(std::function<void()> fn) { onClick.push_back(std::move(fn)); }
    // A press as a player's tap: reaches the handlers only when the button is active
    // in the hierarchy, enabled and interactable, and no modal overlay above it takes the
    // input. Returns whether it did.
    bool press();
};

// Marks the widget a keyboard or gamepad focus starts on when its screen comes up (the
// main action: "Play", "Resume", the safe answer of a dialog).
class FirstFocus : public Component {};

class Image : public Component {
public:
    std::string picture;  // name of a generated picture
    Color colour;
    float rotation = 0;   // degrees, clockwise as seen, about the rect's centre
    bool catchesPointer = true;  // false: presses go through it to what lies below
    // The part of the picture shown, stretched over the rect: left, top, right, bottom
    // in 0..1 of the picture (top 0).
    Vec4 crop{0, 0, 1, 1};
};

class TextLabel : public Component {
public:
    enum class Align { Left, Centre, Right };
    std::string text;
    float fontSize = 36;
    Color colour;
    Align align = Align::Centre;  // each line across the rect; lines are always centred up and down
};

// A root of the interface drawn over the scenes' own interface: roots with an Overlay
// draw after all others, lower `order` first (their creation order among equals). A
// modal one takes all input while it is active: presses reach only its own buttons.
class Overlay : public Component {
public:
    Overlay();
    ~Overlay() override;
    int order = 0;
    bool modal = false;
};
// The object of the topmost active modal overlay, or nullptr.
SceneObject* modalOverlay();
// Whether a press may reach `obj`: no modal overlay is active, or obj is inside it.
bool reachable(const SceneObject& obj);

class ScrollBar : public Component {
public:
    float value() const { return value_; }
    void setValue(float v);  // clamped to 0..1
    std::vector<std::function<void(float)>> onValueChanged;
    // False for an indicator: the pointer neither drags it nor stops at it.
    bool interactable = true;
    std::string handlePicture = "rounded";
private:
    float value_ = 0;
};

class Dropdown : public Component {
public:
    std::vector<std::string> options;
    int value() const { return value_; }
    // Fires the value-changed handlers only when the value changes.
    void setValue(int v);
    void setValueWithoutNotify(int v) { value_ = v; }
    std::vector<std::function<void(Dropdown&)>> onValueChanged;
private:
    int value_ = 0;
};

// Content larger than its viewport, dragged by the pointer; presses that start on a
// button inside it become a drag once the pointer moves a little.
class ScrollView : public Component {
public:
    Vec2 normalizedPosition{0, 1};  // 0..1 on both axes; y = 1 is the top
    bool horizontal = false, vertical = true;
    SceneObject* content = nullptr;
    // Set to the content's position when the pointer drags it (may be null).
    ScrollBar* horizontalBar = nullptr;
    ScrollBar* verticalBar = nullptr;
};

// A rect in canvas units: bottom-left corner and size.
struct CanvasRect {
    float x = 0, y = 0, w = 0, h = 0;
    Vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

// A widget that follows fingers itself (a steering wheel, a pedal). A finger that goes
// down on it belongs to it until the finger lifts: it presses no button and drags no
// scroll bar on the way. Several fingers may hold one control and several controls may
// be held at once. The engine's input calls the touch* operations; a control that is
// hidden, disabled or removed while held gets fingerUp for each of its fingers.
class TouchControl : public Component {
public:
    TouchControl();
    ~TouchControl() override;

    int fingers() const { return fingers_; }
    bool held() const { return fingers_ > 0; }
    // Drawn pressed (darker, a little smaller); held by default.
    virtual bool showsPressed() const { return held(); }

    void touchBegan(int finger, Vec2 at, const CanvasRect& rect) {
        ++fingers_;
        fingerDown(finger, at, rect);
    }
    void touchMoved(int finger, Vec2 at) { fingerMove(finger, at); }
    void touchEnded(int finger) {
        if (fingers_ > 0) --fingers_;
        fingerUp(finger);
    }
    // Whether `c` is a control that still exists.
    static bool alive(const TouchControl* c);
    // Whether `test` holds for any control that exists.
    static bool any(const std::function<bool(const TouchControl&)>& test);

protected:
    // `rect`: where the control is drawn as the finger lands, canvas units.
    virtual void fingerDown(int /*finger*/, Vec2 /*at*/, const CanvasRect& /*rect*/) {}
    virtual void fingerMove(int /*finger*/, Vec2 /*at*/) {}
    virtual void fingerUp(int /*finger*/) {}

private:
    int fingers_ = 0;
};

// Fingers on the screen this frame, in canvas units (origin bottom left, y up), set
// by the engine's input: every finger while multi-touch is on, only the first one
// while it is off. `delta` is the movement since the last frame.
struct Touch {
    int id = 0;
    Vec2 position{0.0f, 0.0f};
    Vec2 delta{0.0f, 0.0f};
    bool began = false;  // put down this frame
    bool onWidget = false;  // put down on an interface widget (a button, a control, a list)
};
namespace Touches {
inline std::vector<Touch>& current() {
    static std::vector<Touch> t;
    return t;
}
inline int count() { return int(current().size()); }
}  // namespace Touches

}  // namespace ts
