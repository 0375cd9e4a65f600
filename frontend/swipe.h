#pragma once
// The snap-scroll selector: a scrolled row of items that eases to the nearest item
// when the pointer lifts, draws the selected item larger and highlighted, and
// scrolls to an item whose button is pressed.
#include <vector>

#include "platform/Component.h"
#include "platform/Widgets.h"

class swipe : public ts::Component {
public:
    std::vector<ts::Color> colors;         // [0] plain, [1] selected
    ts::SceneObject* scrollbar = nullptr;  // carries the row's scroll bar
    ts::SceneObject* imageContent = nullptr;  // child i: the image of item i
    float scroll_pos = 0;
    std::vector<float> pos;
    bool runIt = false;
    float time = 0;
    ts::Button* takeTheBtn = nullptr;
    int btnNumber = 0;

    static constexpr float kEase = 0.1f;
    static constexpr float kClickSeconds = 1;

    void update() override;
    void WhichBtnClicked(ts::Button* btn);

    // The item whose window holds `at`, or -1 (on a border or outside every window).
    int itemAt(float at) const;

private:
    void ease(ts::SceneObject* o, float target);
    void tint(int item, const ts::Color& c);
};
