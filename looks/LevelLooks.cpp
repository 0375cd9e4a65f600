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
    const ts::UiRect& tile = *next->get<ts::UiRect>();
    const float size = tile.size.x * (250 + 30 * beat) / 150;
    // Placed as the tile is, its centre on the tile's.
    marker->anchorMin = tile.anchorMin;
    marker->anchorMax = tile.anchorMax;
    marker->pivot = tile.pivot;
    marker->size = {size, size};
    marker->anchoredPosition = tile.anchoredPosition + (tile.pivot - ts::Vec2{0.5f, 0.5f}) * (ts::Vec2{size, size} - tile.size);
    if (auto* img = marker->object().get<ts::Image>()) img->colour.a = 0.6f + 0.4f * beat;
}
