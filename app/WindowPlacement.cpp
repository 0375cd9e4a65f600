/*
 * Loads and saves the window's placement as five integers in the preference store, checking ranges
 * on the way in; save() goes through load() to see whether anything changed.
 */
#include "app/WindowPlacement.h"

namespace ts {

namespace {
constexpr const char* kWidth = "windowWidth";
constexpr const char* kHeight = "windowHeight";
constexpr const char* kX = "windowX";
constexpr const char* kY = "windowY";
constexpr const char* kFullscreen = "windowFullscreen";
}  // namespace

WindowPlacement WindowPlacement::load(const PreferenceStore& store) {
    WindowPlacement p;
    int w = store.getInt(kWidth, p.width), h = store.getInt(kHeight, p.height);
    // Width and height stand or fall together: a stored 300 by 700 gives 1280 by 720, not a mix.
    if (w >= kMinWidth && w <= kMaxSide && h >= kMinHeight && h <= kMaxSide) {
        p.width = w;
        p.height = h;
    }
    int x = store.getInt(kX, -1), y = store.getInt(kY, -1);
    if (x >= 0 && x <= kMaxSide && y >= 0 && y <= kMaxSide) {
        p.x = x;
        p.y = y;
    }
    p.fullscreen = store.getInt(kFullscreen, 0) == 1;
    return p;
}

void WindowPlacement::save(PreferenceStore& store) const {
    // One difference rewrites all five keys; an unchanged placement opens no transaction.
    if (load(store) == *this) return;
    store.transaction([&] {
        store.setInt(kWidth, width);
        store.setInt(kHeight, height);
        store.setInt(kX, x);
        store.setInt(kY, y);
        store.setInt(kFullscreen, fullscreen ? 1 : 0);
    });
}

}  // namespace ts
