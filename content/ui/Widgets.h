#pragma once
// The builders of interface objects, for every scene: pictures, panels, labels, cards,
// buttons, and a loading screen. Colours and sizes come from the theme; positions are
// in the 1920x1080 canvas, origin bottom left.
#include <algorithm>
#include <functional>
#include <string>

#include "content/ui/Layout.h"
#include "content/ui/Theme.h"
#include "looks/LoadingBar.h"
#include "platform/SceneObject.h"
#include "platform/Widgets.h"

namespace ts::content::ui {

// A picture pinned at one anchor point of its parent.
inline Image& image(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    std::string picture, Color colour = theme::kWhite) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& i = o.add<Image>();
    i.picture = std::move(picture);
    i.colour = colour;
    return i;
}

// A screen-filling panel that takes the presses behind it, tinted, with an optional picture.
inline SceneObject& panel(SceneObject& parent, const std::string& name, bool active, Color tint,
                          std::string picture = {}) {
    auto& o = createObject(name, &parent);
    fill(o);
    o.add<Panel>();
    auto& img = o.add<Image>();
    img.colour = tint;
    img.picture = std::move(picture);
    o.setActive(active);
    return o;
}

inline TextLabel& label(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                        std::string text, float fontSize = theme::kLabelFont, Color colour = theme::kWhite) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& t = o.add<TextLabel>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.colour = colour;
    return t;
}

// A card behind a group of widgets: the menu's navy card unless another picture is given.
inline Image& card(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                   std::string picture = "menu_card", Color tint = theme::kCard) {
    return image(parent, name, anchor, pos, size, std::move(picture), tint);
}

// A button with a picture and, when the caption is not empty, a white label named
// "Text" as its first child, placed and sized as its style says.
inline Button& button(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                      const std::string& caption, std::function<void()> onClick, theme::ButtonStyle style = {}) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& img = o.add<Image>();
    img.picture = std::move(style.picture);
    img.colour = style.tint;
    auto& b = o.add<Button>();
    if (onClick) b.addListener(std::move(onClick));
    if (!caption.empty()) {
        auto& text = createObject("Text", &o);
        rect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, size.y * style.captionLift}, {0, 0});
        auto& t = text.add<TextLabel>();
        t.text = caption;
        t.fontSize = style.captionFont > 0 ? style.captionFont
                                           : std::clamp(size.y * theme::kCaptionShare, theme::kMinCaptionFont,
                                                        theme::kMaxCaptionFont);
    }
    return b;
}

// Breaks `text` at spaces into lines of about `width` canvas units at `fontSize`
// (the labels centre each line and do not wrap by themselves).
inline std::string wrapped(const std::string& text, float fontSize, float width) {
    const size_t perLine = std::max<size_t>(8, size_t(width / (fontSize * 0.56f)));
    std::string out, line, word;
    auto flushWord = [&] {
        if (word.empty()) return;
        if (!line.empty() && line.size() + 1 + word.size() > perLine) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') {
            flushWord();
        } else if (c == '\n') {
            flushWord();
            out += line + '\n';
            line.clear();
        } else {
            word += c;
        }
    }
    flushWord();
    return out + line;
}

// A loading screen's content: "Loading...", a bar that fills in about `seconds` and a tip.
// With `clearOfRectAd` it sits higher, above the bottom 500 units that the medium rectangle
// ad takes while a level loads (at 4:3 the ad reaches within 230 units of the middle).
inline void loadingContent(SceneObject& panel, float seconds, bool clearOfRectAd = false) {
    const float y = clearOfRectAd ? 160 : 0;
    label(panel, "Text", kCentre, {0, y + 40}, {800, 120}, "Loading...", theme::kTitleFont);
    auto& track = image(panel, "Bar", kCentre, {0, y - 80}, {720, 44}, "menu_button", theme::kPill);
    auto& fillObj = createObject("Fill", &track.object());
    auto& fr = rect(fillObj, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {6, 0}, {0, 32});
    auto& fi = fillObj.add<Image>();
    fi.picture = "menu_button";
    fi.colour = theme::kGold;
    label(panel, "Tip", kCentre, {0, y - 170}, {900, 60}, "Tip: slow and steady parks best.", theme::kCaptionFont,
          theme::kSoftText);
    auto& bar = panel.add<LoadingBar>();
    bar.seconds = seconds;
    bar.fillRect = &fr;
    bar.width = 708;
}

}  // namespace ts::content::ui
