#pragma once
// Interface widgets. Positions are in the 1920x1080 reference canvas.
#include <functional>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace ts {

constexpr float kCanvasWidth = 1920, kCanvasHeight = 1080;

// Placement of a widget inside its parent rect.
class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};
};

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

class Image : public Component {
public:
    std::string picture;  // name of a generated picture
    Color colour;
};

class TextLabel : public Component {
public:
    std::string text;
    float fontSize = 36;
    Color colour;
};

// A root of the interface drawn over the scenes' own interface: roots with an Overlay
// draw after all others, lower `order` first (their creation order among equals). A
// modal one takes all input while it is active: presses reach only its own buttons.
class Overlay : public Component {
public:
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

class ScrollView : public Component {
public:
    Vec2 normalizedPosition{0, 1};  // 0..1 on both axes; y = 1 is the top
    bool horizontal = false, vertical = true;
    SceneObject* content = nullptr;
};

// Fingers on the screen this frame, in canvas units (origin bottom left, y up), set
// by the engine's input: every finger while multi-touch is on, only the first one
// while it is off. `delta` is the movement since the last frame.
struct Touch {
    int id = 0;
    Vec2 position{0.0f, 0.0f};
    Vec2 delta{0.0f, 0.0f};
    bool began = false;  // put down this frame
};
namespace Touches {
inline std::vector<Touch>& current() {
    static std::vector<Touch> t;
    return t;
}
inline int count() { return int(current().size()); }
}  // namespace Touches

}  // namespace ts
