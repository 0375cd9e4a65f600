#pragma once
// Placing interface widgets: positions in the 1920x1080 canvas, origin bottom left.
#include "platform/SceneObject.h"
#include "platform/Widgets.h"

namespace ts::content::ui {

constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1}, kLeft{0, 0.5f}, kCentre{0.5f, 0.5f},
    kRight{1, 0.5f}, kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};

inline UiRect& rect(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto& r = o.add<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.size = size;
    return r;
}

// A rect pinned at one anchor point of its parent.
inline UiRect& at(SceneObject& o, Vec2 anchor, Vec2 pos, Vec2 size) {
    return rect(o, anchor, anchor, anchor, pos, size);
}

// Fills its parent.
inline UiRect& fill(SceneObject& o) { return rect(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

}  // namespace ts::content::ui
