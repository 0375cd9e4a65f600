#pragma once
// Small builders for interface objects shared by the boot and menu scenes.
// Positions are in the 1920x1080 canvas, origin bottom left.
#include <functional>
#include <string>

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
inline UiRect& at(SceneObject& o, Vec2 anchor, Vec2 pos, Vec2 size) { return rect(o, anchor, anchor, anchor, pos, size); }

inline UiRect& fill(SceneObject& o) { return rect(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}); }

inline SceneObject& panel(SceneObject* parent, const std::string& name, bool active, Color tint,
                          std::string picture = {}) {
    auto& o = createObject(name, parent);
    fill(o);
    o.add<Panel>();
    auto& img = o.add<Image>();
    img.colour = tint;
    img.picture = std::move(picture);
    o.setActive(active);
    return o;
}

inline TextLabel& label(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        std::string text, float fontSize = 40) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& t = o.add<TextLabel>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    return t;
}

inline Image& image(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    std::string picture, Color colour = {}) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& i = o.add<Image>();
    i.picture = std::move(picture);
    i.colour = colour;
    return i;
}

// A button with a picture and, when the caption is not empty, a label as its first child.
inline Button& button(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                      const std::string& caption, std::function<void()> onClick, std::string picture = "button") {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    o.add<Image>().picture = std::move(picture);
    auto& b = o.add<Button>();
    if (onClick) b.addListener(std::move(onClick));
    if (!caption.empty()) {
        auto& text = createObject("Text", &o);
        fill(text);
        auto& t = text.add<TextLabel>();
        t.text = caption;
        t.fontSize = 36;
    }
    return b;
}

}  // namespace ts::content::ui
