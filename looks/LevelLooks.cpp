#include "looks/LevelLooks.h"

#include <cmath>

#include "platform/Engine.h"

void LevelLooks::update() {
    ts::SceneObject* next = nullptr;
    for (ts::SceneObject* o : levels) {
        auto* img = o->get<ts::Image>();
        auto* b = o->get<ts::Button>();
        if (!img || !b) continue;
        bool isNext = img->picture == nextPicture;
        if (!isNext) img->picture = b->interactable ? openPicture : lockedPicture;
        if (ts::SceneObject* l = o->child(0))
            if (auto* t = l->get<ts::TextLabel>()) t->colour = isNext ? nextTextColour : textColour;
        if (isNext) next = o;
    }
    if (!marker) return;
    marker->object().setActive(next != nullptr);
    if (!next) return;
    // The glow beats in real time, so it keeps going while the game is paused.
    float beat = 0.5f + 0.5f * float(std::sin(ts::Time::realTime() * 4.0));
    float size = 250 + 30 * beat, grow = (size - 150) * 0.5f;
    marker->size = {size, size};
    marker->anchoredPosition = next->get<ts::UiRect>()->anchoredPosition + ts::Vec2{-grow, grow};
    if (auto* img = marker->object().get<ts::Image>()) img->colour.a = 0.6f + 0.4f * beat;
}
