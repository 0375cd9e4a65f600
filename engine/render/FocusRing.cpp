/*
 * Moves a keyboard or pad focus between buttons, sliders and dropdowns on screen, and draws a
 * frame round the focused one. Once per update afterUpdate() takes the posted navigation actions,
 * hands each to navigate(), then places the frame. A target is judged afresh by hit testing
 * whenever it matters, so a widget that is covered, disabled or gone loses the focus to
 * firstFocus(). Two states are kept apart: showing_ says that navigation leads rather than the
 * pointer, while visible_ says whether the frame is drawn at the moment.
 */
#include "engine/render/FocusRing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Pointer.h"
#include "platform/SceneObject.h"

namespace ts::ui {

namespace {

FocusRing* g_current = nullptr;

using Nav = Input::NavAction;

// The y axis points up, as in the canvas rectangles, so Up is +1.
Vec2 directionOf(Nav a) {
    switch (a) {
        case Nav::Up: return {0, 1};
        case Nav::Down: return {0, -1};
        case Nav::Left: return {-1, 0};
        case Nav::Right: return {1, 0};
        default: return {0, 0};
    }
}

bool isMove(Nav a) { return a == Nav::Up || a == Nav::Down || a == Nav::Left || a == Nav::Right; }

// The widget on an object that the focus works: a button, a slider or a list.
bool takesFocus(const SceneObject& o) {
    if (o.get<TouchControl>()) return false;  // driving controls follow fingers, not the focus
    if (auto* b = o.get<Button>()) return b->interactable && b->activeAndEnabled();
    if (auto* s = o.get<ScrollBar>()) return s->interactable && s->activeAndEnabled();
    if (auto* d = o.get<Dropdown>()) return d->activeAndEnabled() && !d->options.empty();
    return false;
}

// Whether the hit at a point lands on `o`'s own widget.
bool hitsWidget(const Interaction::Hit& h, const SceneObject& o) {
    return (h.button && &h.button->object() == &o) || (h.scrollBar && &h.scrollBar->object() == &o) ||
           (h.dropdown && &h.dropdown->object() == &o);
}

// An object counts as inside itself, and null, meaning that a hit test found no object, is inside
// nothing.
bool inside(const SceneObject* o, const SceneObject& ancestor) {
    for (; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

// Rectangles that do not meet give zero width or height, never a negative one: spans 0 to 10 and
// 20 to 30 give x 20, width 0. Clipping such a result again keeps it empty.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The gap between two spans (0 where they overlap).
float gap(float a0, float a1, float b0, float b1) { return std::max({0.0f, b0 - a1, a0 - b1}); }

}  // namespace

FocusRing::FocusRing() : FocusRing(Style{}) {}

// The ring made last becomes the current one.
FocusRing::FocusRing(Style style) : style_(std::move(style)) { g_current = this; }

FocusRing::~FocusRing() {
    // An older ring may go after a newer one has taken its place, and must not clear the newer
    // one's entry.
    if (g_current == this) g_current = nullptr;
}

FocusRing* FocusRing::current() { return g_current; }

Canvas FocusRing::canvas() const {
    const Runtime& rt = Runtime::current();
    return Canvas::forScreen(rt.screenWidth, rt.screenHeight);
}

// The cheap tests come first, then a hit test at the middle of the part left after clipping, so a
// widget with something else on top there cannot be focused.
bool FocusRing::focusable(SceneObject& o, const Interaction& hits) const {
    if (o.destroyed() || !o.activeInHierarchy() || !o.get<UiRect>() || !takesFocus(o) || !reachable(o)) return false;
    const Canvas& c = hits.canvas();
    Rect r = rectOf(o, c);
    if (r.w <= 0 || r.h <= 0) return false;
    // Scroll views clip what they hold; one scrolled out of sight still counts while its
    // view can be reached, since focusing it scrolls it in.
    const SceneObject* view = nullptr;
    Rect shown = intersect(r, {0, 0, c.width, c.height});
    for (SceneObject* a = o.parent(); a; a = a->parent())
        if (a->get<ScrollView>() && a->get<UiRect>()) {
            // The innermost scroll view is the one whose reachability decides when the widget is
            // clipped away entirely.
            if (!view) view = a;
            shown = intersect(shown, rectOf(*a, c));
        }
    if (shown.w > 0 && shown.h > 0) return hitsWidget(hits.hitTest(shown.centre()), o);
    if (!view) return false;  // off the screen
    Rect vr = intersect(rectOf(*view, c), {0, 0, c.width, c.height});
    return vr.w > 0 && vr.h > 0 && inside(hits.hitTest(vr.centre()).object, *view);
}

SceneObject* FocusRing::firstFocus(const Interaction& hits) const {
    const Canvas& c = hits.canvas();
    const Vec2 middle{c.width * 0.5f, c.height * 0.5f};
    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    bool bestMarked = false;
    for (SceneObject* o : allObjects()) {
        if (!focusable(*o, hits)) continue;
        const bool marked = o->get<FirstFocus>() != nullptr;
        const float d = glm::distance(rectOf(*o, c).centre(), middle);
        // A FirstFocus mark beats any distance; between two marked or two unmarked widgets the one
        // nearer the middle of the canvas wins.
        if ((marked && !bestMarked) || (marked == bestMarked && d < bestDistance)) {
            best = o;
            bestDistance = d;
            bestMarked = marked;
        }
    }
    return best;
}

SceneObject* FocusRing::neighbour(SceneObject& from, Nav dir, const Interaction& hits) const {
    const Canvas& c = hits.canvas();
    const Vec2 d = directionOf(dir);
    const bool across = d.x != 0;  // moving left or right
    const Rect f = rectOf(from, c);
    const Vec2 fc = f.centre();
    SceneObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (SceneObject* o : allObjects()) {
        if (o == &from || !focusable(*o, hits)) continue;
        const Rect r = rectOf(*o, c);
        const Vec2 rc = r.centre();
        const float along = glm::dot(rc - fc, d);
        if (along < 1) continue;  // not that way
        // Edge to edge along the move, and how far out of line it lies across it.
        const float edge = across ? gap(f.x, f.x + f.w, r.x, r.x + r.w) : gap(f.y, f.y + f.h, r.y, r.y + r.h);
        const float off = across ? gap(f.y, f.y + f.h, r.y, r.y + r.h) : gap(f.x, f.x + f.w, r.x, r.x + r.w);
        const float drift = across ? std::abs(rc.y - fc.y) : std::abs(rc.x - fc.x);
        // Lowest wins, and lying out of line costs most. Moving right, a widget in line with a gap
        // of 40 and centres 140 apart scores 40 + 28 = 68. One with no gap, 100 along, 30 out of
        // line and 70 off centre scores 20 + 90 + 14 = 124 and loses.
        const float score = edge + 0.2f * along + 3 * off + 0.2f * drift;
        if (score < bestScore) {
            bestScore = score;
            best = o;
        }
    }
    return best;
}

void FocusRing::scrollIntoView(SceneObject& o) {
    const Canvas c = canvas();
    constexpr float kMargin = 16;
    for (SceneObject* a = o.parent(); a; a = a->parent()) {
        auto* view = a->get<ScrollView>();
        if (!view || !view->content || !a->get<UiRect>()) continue;
        const Rect vp = rectOf(*a, c), ct = rectOf(*view->content, c), r = rectOf(o, c);
        Vec2 n = view->normalizedPosition;
        auto shift = [&](float lo, float size, float vlo, float vsize, float clo, float csize, float& value) {
            // Content that fits its view has nowhere to scroll, and the division below would be by
            // zero or of the wrong sign.
            if (csize - vsize <= 1e-3f) return;
            float move = 0;
            if (lo < vlo + kMargin) move = vlo + kMargin - lo;
            else if (lo + size > vlo + vsize - kMargin) move = vlo + vsize - kMargin - (lo + size);
            if (move == 0) return;
            // 0 puts the content's low edge on the view's, 1 its high edge. With a view 0 to 100,
            // content 0 to 300 and a widget 150 to 190, move is 84 - 190 = -106 and the value is
            // -106 / -200 = 0.53.
            value = std::clamp((clo + move - vlo) / (vsize - csize), 0.0f, 1.0f);
        };
        if (view->horizontal) shift(r.x, r.w, vp.x, vp.w, ct.x, ct.w, n.x);
        if (view->vertical) shift(r.y, r.h, vp.y, vp.h, ct.y, ct.h, n.y);
        if (n == view->normalizedPosition) continue;
        view->normalizedPosition = n;
        if (view->horizontal && view->horizontalBar) view->horizontalBar->setValue(n.x);
        if (view->vertical && view->verticalBar) view->verticalBar->setValue(n.y);
    }
}

void FocusRing::focus(SceneObject* o) {
    focused_ = o;
    if (o) scrollIntoView(*o);
}

bool FocusRing::adjust(SceneObject& o, Nav dir) {
    const Vec2 d = directionOf(dir);
    if (auto* bar = o.get<ScrollBar>()) {
        const Rect r = rectOf(o, canvas());
        const float step = r.w >= r.h ? d.x : d.y;  // along the slider only
        // Returning false lets navigate() move the focus instead, so a wide slider is left with up
        // and down.
        if (step == 0) return false;
        bar->setValue(bar->value() + step * kSliderStep);
        return true;
    }
    if (auto* list = o.get<Dropdown>()) {
        if (d.x == 0) return false;
        // At either end the value stays put but the action still counts as used, so left and right
        // never leave a dropdown.
        list->setValue(std::clamp(list->value() + int(d.x), 0, int(list->options.size()) - 1));
        return true;
    }
    return false;
}

void FocusRing::press(SceneObject& o) {
    if (auto* b = o.get<Button>()) {
        if (b->press() && onPress) onPress(*b);
    } else if (auto* list = o.get<Dropdown>()) {
        // Pressing steps through the options and wraps: with three, 2 goes to 0. The list is not
        // empty here, since focusable() demands options.
        list->setValue((list->value() + 1) % int(list->options.size()));
    }
}

bool FocusRing::driving() const {
    Interaction hits;
    hits.setCanvas(canvas());
    return TouchControl::any([&](const TouchControl& t) {
        if (!t.activeAndEnabled() || t.object().destroyed() || !t.object().get<UiRect>() || !reachable(t.object()))
            return false;
        // The control must be what a hit at its own centre finds, so a menu laid over the driving
        // controls gives the arrows back to the focus.
        return hits.hitTest(rectOf(t.object(), hits.canvas()).centre()).control == &t;
    });
}

void FocusRing::hide() {
    // focused_ stays set, but with showing_ off the next action starts again from firstFocus().
    showing_ = false;
    placeRing(false);
}

void FocusRing::navigate(Nav action) {
    if (action == Nav::Back) return;  // the bound back button does the going back
    Interaction hits;
    hits.setCanvas(canvas());
    if (!showing_ || !focused_ || !focusable(*focused_, hits)) {
        // The first action brings the ring up where it starts; it moves nothing.
        showing_ = true;
        focus(firstFocus(hits));
        return;
    }
    if (action == Nav::Press) press(*focused_);
    else if (isMove(action) && !adjust(*focused_, action))
        if (SceneObject* next = neighbour(*focused_, action, hits)) focus(next);
    // A press may have changed the screen.
    if (focused_ && !focusable(*focused_, hits)) focus(firstFocus(hits));
}

void FocusRing::afterUpdate() {
    if (Pointer::presses() != pointerPresses_) {
        pointerPresses_ = Pointer::presses();
        hide();  // a tap or click: the pointer leads now
    }
    const std::vector<Nav> actions = Input::navigation();  // a press may post more
    if ((actions.empty() && !showing_) || driving()) {
        // The pending actions are dropped, but showing_ is kept, so the ring comes back once
        // driving ends.
        placeRing(false);  // while driving, the arrows drive
        return;
    }
    if (showing_) {
        Interaction hits;
        hits.setCanvas(canvas());
        if (!focused_ || !focusable(*focused_, hits)) focus(firstFocus(hits));  // its screen went
    }
    for (Nav a : actions) navigate(a);
    placeRing(showing_ && focused_);
}

void FocusRing::placeRing(bool on) {
    visible_ = on;
    if (!on) {
        if (ring_ && ring_->activeSelf()) ring_->setActive(false);
        return;
    }
    if (!ring_) {
        ring_ = &createObject("FocusRing");
        auto& root = ring_->add<UiRect>();
        root.anchorMin = {0, 0};
        root.anchorMax = {1, 1};
        root.size = {0, 0};
        ring_->add<Overlay>().order = kOverlayOrder;
        ring_->surviveLoads();
        const char* names[4] = {"Top", "Bottom", "Left", "Right"};
        for (int i = 0; i < 8; ++i) {
            const bool edge = i < 4;
            SceneObject& side = createObject(std::string(edge ? "Outline" : "") + names[i % 4], ring_);
            sides_[i] = &side.add<UiRect>();
            // With anchors and pivot at the lower left, anchoredPosition and size take a canvas
            // rectangle's numbers unchanged.
            sides_[i]->anchorMin = sides_[i]->anchorMax = sides_[i]->pivot = {0, 0};
            auto& img = side.add<Image>();
            img.picture = style_.picture;
            img.colour = edge ? style_.outline : style_.colour;
            img.catchesPointer = false;
        }
    }
    if (!ring_->activeSelf()) ring_->setActive(true);
    const Rect r = rectOf(*focused_, canvas());
    // Four sides round `r` at distance `gap`, `t` thick.
    auto frame = [&r](UiRect* const* out, float gap, float t) {
        const float x0 = r.x - gap - t, y0 = r.y - gap - t, w = r.w + 2 * (gap + t), h = r.h + 2 * (gap + t);
        // The upright sides are shorter by both thicknesses, so no corner is covered twice. Round
        // a 100 by 40 widget with gap 4 and thickness 3, the frame is 114 by 54 and its uprights
        // are 48 high.
        const Rect sides[4] = {{x0, y0 + h - t, w, t}, {x0, y0, w, t}, {x0, y0 + t, t, h - 2 * t},
                               {x0 + w - t, y0 + t, t, h - 2 * t}};
        for (int i = 0; i < 4; ++i) {
            out[i]->anchoredPosition = {sides[i].x, sides[i].y};
            out[i]->size = {sides[i].w, sides[i].h};
        }
    };
    const float m = style_.margin, t = style_.thickness, o = style_.outlineWidth;
    // The outline sticks out by o on both edges of the coloured frame: with margin 4, thickness 3
    // and outline 1 it covers 3 to 8 from the widget, the colour 4 to 7.
    frame(sides_, m - o, t + 2 * o);
    frame(sides_ + 4, m, t);
}

// Drops pointers to objects that are going. The sides are children of the ring, so they are
// forgotten with it, and placeRing() builds a new set when next needed.
void FocusRing::objectDestroyed(SceneObject& obj) {
    if (&obj == focused_) focused_ = nullptr;
    if (&obj == ring_) {
        ring_ = nullptr;
        for (auto*& s : sides_) s = nullptr;
    }
}

}  // namespace ts::ui
