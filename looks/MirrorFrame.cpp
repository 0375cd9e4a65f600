#include "looks/MirrorFrame.h"

namespace {

// Places `view` over the share [from, to] of the frame's inside, showing the same share
// of its picture's width around the middle.
void fit(ts::SceneObject* view, float from, float to, float border, float cropFrom, float cropTo) {
    if (!view) return;
    if (auto* r = view->get<ts::UiRect>()) {
        // The frame's border at its own edges, half of it either side of the split.
        const float left = from == 0 ? border : border * 0.5f, right = to == 1 ? border : border * 0.5f;
        r->anchorMin = {from, 0};
        r->anchorMax = {to, 1};
        r->pivot = {0.5f, 0.5f};
        r->anchoredPosition = {(left - right) * 0.5f, 0};
        r->size = {-(left + right), -2 * border};
    }
    if (auto* img = view->get<ts::Image>()) img->crop = {cropFrom, 0, cropTo, 1};
}

}  // namespace

void MirrorFrame::lateUpdate() {
    if (cameras && !cameras->activeInHierarchy()) {
        object().setActive(false);
        return;
    }
    // The rear view reads as a mirror: left and right swapped.
    const bool f = front && front->activeSelf(), b = back && back->activeSelf();
    if (f && b) {
        fit(front, 0, 0.5f, border, 0.25f, 0.75f);
        fit(back, 0.5f, 1, border, 0.75f, 0.25f);
    } else if (f) {
        fit(front, 0, 1, border, 0, 1);
    } else if (b) {
        fit(back, 0, 1, border, 1, 0);
    }
}
