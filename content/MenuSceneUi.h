#pragma once
// Small builders for interface objects shared by the boot and menu scenes, and
// their colours. Positions are in the 1920x1080 canvas, origin bottom left.
#include <algorithm>
#include <functional>
#include <string>

#include "content/GameConfig.h"
#include "content/UiRects.h"
#include "looks/LoadingBar.h"
#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Pictures.h"
#include "platform/SceneObject.h"
#include "platform/Widgets.h"

namespace ts::content::ui {

// The screens' colours: white text on saturated buttons, navy panels, gold accents.
namespace theme {
constexpr Color kGreen{0.2f, 0.7f, 0.32f, 1};     // go: play, accept, yes
constexpr Color kBlue{0.2f, 0.48f, 0.92f, 1};     // main actions
constexpr Color kSlate{0.27f, 0.35f, 0.52f, 1};   // back, close, small links
constexpr Color kRed{0.86f, 0.26f, 0.26f, 1};     // quit
constexpr Color kOrange{0.95f, 0.52f, 0.12f, 1};  // cash offers
constexpr Color kCard{0.2f, 0.29f, 0.5f, 0.94f};  // panel border; its face is darker
constexpr Color kGold{1.0f, 0.8f, 0.22f, 1};
constexpr Color kSoftText{0.72f, 0.79f, 0.92f, 1};
constexpr Color kInk{0.08f, 0.1f, 0.18f, 1};  // text on gold
constexpr Color kPill{0.02f, 0.04f, 0.1f, 0.7f};
}  // namespace theme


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
                        std::string text, float fontSize = 40, Color colour = {}) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& t = o.add<TextLabel>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.colour = colour;
    return t;
}

// A raised panel card behind a group of widgets.
inline Image& card(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
    return image(parent, name, anchor, pos, size, "menu_card", theme::kCard);
}

// A button with a picture and, when the caption is not empty, a label as its first
// child. The caption is white and sized to the button.
inline Button& button(SceneObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                      const std::string& caption, std::function<void()> onClick, std::string picture = "menu_button",
                      Color tint = theme::kBlue) {
    auto& o = createObject(name, &parent);
    at(o, anchor, pos, size);
    auto& img = o.add<Image>();
    img.picture = std::move(picture);
    img.colour = tint;
    auto& b = o.add<Button>();
    if (onClick) b.addListener(std::move(onClick));
    if (!caption.empty()) {
        auto& text = createObject("Text", &o);
        // A little above the middle: the button's lip is at the bottom.
        rect(text, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, size.y * 0.04f}, {0, 0});
        auto& t = text.add<TextLabel>();
        t.text = caption;
        t.fontSize = std::clamp(size.y * 0.38f, 30.0f, 64.0f);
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

// The store's attribute card of a vehicle: its picture name carries the four values.
inline std::string attributesPicture(const VehicleAttributes& a) {
    return "attributes:" + std::to_string(a.speed) + "," + std::to_string(a.acceleration) + "," +
           std::to_string(a.handling) + "," + std::to_string(a.braking);
}

// Asks for the store's attribute cards to be in the interface atlas, which the
// renderer builds when the window opens (after the first scene is built).
inline void registerStorePictures(const GameConfig& cfg) {
    for (const auto& v : cfg.vehicles) pictures::usePicture(attributesPicture(v.attributes));
}

// A loading screen's content: "Loading...", a bar that fills in about `seconds` and a tip.
inline void loadingContent(SceneObject& panel, float seconds) {
    label(panel, "Text", kCentre, {0, 40}, {800, 120}, "Loading...", 72);
    auto& track = image(panel, "Bar", kCentre, {0, -80}, {720, 44}, "menu_button", theme::kPill);
    auto& fillObj = createObject("Fill", &track.object());
    auto& fr = rect(fillObj, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {6, 0}, {0, 32});
    auto& fi = fillObj.add<Image>();
    fi.picture = "menu_button";
    fi.colour = theme::kGold;
    label(panel, "Tip", kCentre, {0, -170}, {1200, 60}, "Tip: slow and steady parks best.", 36, theme::kSoftText);
    auto& bar = panel.add<LoadingBar>();
    bar.seconds = seconds;
    bar.fillRect = &fr;
    bar.width = 708;
}

}  // namespace ts::content::ui
