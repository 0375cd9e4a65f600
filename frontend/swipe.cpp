/*
 * Gives each child of the row an evenly spaced scroll value from 0 to 1 and treats scroll_pos as
 * the choice among them. Each frame update() rebuilds those values, moves the bar toward the
 * chosen one and resizes and tints the items. A button press changes the choice by writing
 * scroll_pos, and the following frames do the moving.
 */
#include "frontend/swipe.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Pointer.h"

namespace {
float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

int swipe::itemAt(float at) const {
    if (pos.size() < 2) return -1;
    // Five items sit 0.25 apart, so half is 0.125 and 0.3 falls to item 1, whose window runs from
    // 0.125 to 0.375.
    float half = (pos[1] - pos[0]) / 2;
    for (size_t i = 0; i < pos.size(); ++i)
        if (at < pos[i] + half && at > pos[i] - half) return int(i);
    return -1;
}

void swipe::ease(ts::SceneObject* o, float target) {
    if (!o) return;
    ts::Vec3 s = o->localScale();
    o->setLocalScale({lerp(s.x, target, kEase), lerp(s.y, target, kEase), 0});
}

void swipe::tint(int item, const ts::Color& c) {
    if (!imageContent) return;
    if (auto* child = imageContent->child(item))
        if (auto* img = child->get<ts::Image>()) img->colour = c;
}

void swipe::update() {
    int n = object().childCount();
    if (n < 2) return;  // no spacing to snap to
    float d = 1.0f / float(n - 1);
    pos.resize(size_t(n));
    for (int i = 0; i < n; ++i) pos[size_t(i)] = float(i) * d;

    ts::ScrollBar* bar = scrollbar ? scrollbar->get<ts::ScrollBar>() : nullptr;
    if (!bar) return;
    float dt = float(ts::Time::deltaTime());

    if (runIt) {
        if (itemAt(scroll_pos) >= 0 && btnNumber >= 0 && btnNumber < n)
            bar->setValue(lerp(bar->value(), pos[size_t(btnNumber)], dt));
        time += dt;
        if (time > kClickSeconds) {
            runIt = false;
            time = 0;
        }
    }

    if (ts::Pointer::down()) {
        // Only dragging or a button press writes scroll_pos, so after release the target stays put
        // while the bar eases. Each frame covers a tenth of the gap: from 0.3 toward 0.25 the bar
        // goes to 0.295.
        scroll_pos = bar->value();
    } else if (int s = itemAt(scroll_pos); s >= 0) {
        bar->setValue(lerp(bar->value(), pos[size_t(s)], kEase));
    }

    int s = itemAt(scroll_pos);
    if (s < 0) return;
    ts::Log::warning("Current Selected Level" + std::to_string(s));
    const ts::Color* plain = colors.size() > 0 ? &colors[0] : nullptr;
    const ts::Color* selected = colors.size() > 1 ? &colors[1] : nullptr;
    for (int i = 0; i < n; ++i) {
        ts::SceneObject* image = imageContent ? imageContent->child(i) : nullptr;
        if (i == s) {
            ease(object().child(i), 1.0f);
            ease(image, 1.2f);
            if (selected) tint(i, *selected);
        } else {
            if (plain) tint(i, *plain);
            ease(image, 0.8f);
            ease(object().child(i), 0.8f);
        }
    }
}

void swipe::WhichBtnClicked(ts::Button* btn) {
    if (!btn) return;
    ts::SceneObject* parent = btn->object().parent();
    if (!parent) return;
    // The pressed button is found by identity, so button names stay as the scene made them.
    int k = btn->object().siblingIndex();
    // update() fills pos, so a press before its first pass is ignored. The sibling index serves as
    // the item number, so buttons must be in the same order as the row's items.
    if (k < 0 || k >= int(pos.size())) return;
    takeTheBtn = btn;
    btnNumber = k;
    time = 0;
    scroll_pos = pos[size_t(k)];
    runIt = true;
}
