/*
 * Works out where widgets lie on the canvas and turns pointer and finger input into widget
 * actions. Rects and turns are computed afresh from the parents down for each query, and hitTest
 * walks the draw order backwards so that what is painted last is hit first. Interaction carries
 * one press from pointerDown through pointerMove to pointerUp or cancel. Fingers sits above it: a
 * finger that lands on a touch control belongs to that control, and one other finger at a time
 * acts as the pointer. Both hold raw component pointers between calls, which forget drops for a
 * given object.
 */
#include "engine/render/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"

namespace ts::ui {

Canvas Canvas::forScreen(int pw, int ph) {
    Canvas c;
    // At least one pixel each way keeps the scale above zero for the divisions below.
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    c.pixelWidth = pw;
    c.pixelHeight = ph;
    // The geometric mean of the two ratios keeps the canvas area constant. A screen at the
    // reference height but twice the reference width gives scale 1.414, so the canvas becomes
    // 1.414 times as wide and 0.707 times as tall.
    c.scale = std::sqrt((float(pw) / kCanvasWidth) * (float(ph) / kCanvasHeight));
    c.width = float(pw) / c.scale;
    c.height = float(ph) / c.scale;
    return c;
}

// The size is added to the extent of the anchor box. In a parent 200 wide at x 0 with pivot 0.5,
// both anchors at 0.5, size 50 and position 10 give width 50 and x = 100 + 10 - 25 = 85. Anchors 0
// and 1 with size -20 and position 0 give width 180 and x = 10.
Rect layout(const UiRect& r, const Rect& parent) {
    Rect out;
    float ax0 = parent.x + r.anchorMin.x * parent.w, ax1 = parent.x + r.anchorMax.x * parent.w;
    float ay0 = parent.y + r.anchorMin.y * parent.h, ay1 = parent.y + r.anchorMax.y * parent.h;
    out.w = std::max(0.0f, (ax1 - ax0) + r.size.x);
    out.h = std::max(0.0f, (ay1 - ay0) + r.size.y);
    // Reference point of the anchors, placed where the pivot sits inside the anchor box.
    float refX = ax0 + (ax1 - ax0) * r.pivot.x, refY = ay0 + (ay1 - ay0) * r.pivot.y;
    out.x = refX + r.anchoredPosition.x - r.pivot.x * out.w;
    out.y = refY + r.anchoredPosition.y - r.pivot.y * out.h;
    return out;
}

Rect placed(const SceneObject& obj, const UiRect& r, const Rect& parent) {
    Rect out = layout(r, parent);
    const Vec3 k = obj.localScale();
    if (k.x != 1 || k.y != 1) {
        // The pivot point stays put while the rect scales around it: x 0, width 100, pivot 0.5 and
        // scale 2 give width 200 and x -50. Children are laid out in the scaled rect, so their
        // anchors follow the scale but their own sizes do not.
        const float px = out.x + r.pivot.x * out.w, py = out.y + r.pivot.y * out.h;
        out.w *= std::max(0.0f, k.x);
        out.h *= std::max(0.0f, k.y);
        out.x = px - r.pivot.x * out.w;
        out.y = py - r.pivot.y * out.h;
    }
    return out;
}

Rect scrolledContent(const ScrollView& v, const Rect& viewport, Rect content) {
    // Position 0 lines up the low edges of content and viewport, 1 the high edges. With a viewport
    // 100 wide and content 300 wide, 0.5 shifts the content by -100. An axis the view does not
    // scroll keeps its laid-out place.
    Vec2 n = glm::clamp(v.normalizedPosition, Vec2(0.0f), Vec2(1.0f));
    if (v.horizontal) content.x = viewport.x + (viewport.w - content.w) * n.x;
    if (v.vertical) content.y = viewport.y + (viewport.h - content.h) * n.y;
    return content;
}

Rect rectOf(const SceneObject& obj, const Canvas& canvas) {
    Rect whole{0, 0, canvas.width, canvas.height};
    auto* r = obj.get<UiRect>();
    if (!r) return whole;
    SceneObject* parent = obj.parent();
    // The chain ends at the first parent without a UiRect; the whole canvas stands in for it.
    Rect parentRect = (parent && parent->get<UiRect>()) ? rectOf(*parent, canvas) : whole;
    Rect out = placed(obj, *r, parentRect);
    // The scroll offset applies just to the view's content object. Whatever is laid out inside
    // that object moves along through its parent rect.
    if (parent)
        if (auto* view = parent->get<ScrollView>(); view && view->content == &obj)
            out = scrolledContent(*view, parentRect, out);
    return out;
}

Turn Turn::then(float degrees, Vec2 centre) const {
    if (degrees == 0) return *this;
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    // Own: q = Ro (p - centre) + centre; then this: R q + t.
    const Vec2 to = centre - Vec2(c * centre.x - s * centre.y, s * centre.x + c * centre.y);
    Turn out;
    // Expanding R (Ro p + to) + t gives these lines: the angle sums for R Ro, then R to + t.
    // Starting from no turn, 90 degrees about (1, 0) gives to = (1, -1) and takes the point (2, 0)
    // to (1, 1).
    out.cs = cs * c - sn * s;
    out.sn = sn * c + cs * s;
    out.t = Vec2(cs * to.x - sn * to.y, sn * to.x + cs * to.y) + t;
    return out;
}

float zDegrees(const SceneObject& obj) {
    const Quat q = obj.localRotation();
    // Gives an exact 0 for an unturned object, which turnOf and Turn::then compare against.
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    // The angle is read from where the rotation sends the x axis, seen in the xy plane.
    const Vec3 x = q * Vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

Turn turnOf(const SceneObject& obj, const Canvas& canvas) {
    // Most widgets and their parents are not turned: no rects to work out then.
    bool turned = false;
    for (const SceneObject* a = &obj; a && a->get<UiRect>(); a = a->parent())
        if (zDegrees(*a) != 0) turned = true;
    if (!turned) return {};
    const SceneObject* parent = obj.parent();
    // The parents' turn is the base. The object's own turn goes inside it, about a pivot taken
    // from the unturned rect, because the base then carries that pivot along.
    Turn base = parent && parent->get<UiRect>() ? turnOf(*parent, canvas) : Turn{};
    const float own = zDegrees(obj);
    if (own == 0) return base;
    const Rect r = rectOf(obj, canvas);
    const UiRect& u = *obj.get<UiRect>();
    return base.then(own, {r.x + u.pivot.x * r.w, r.y + u.pivot.y * r.h});
}

bool hits(const SceneObject& obj, Vec2 p, const Canvas& canvas) {
    // The point is turned back instead of the rect being turned, so a plain axis-aligned test is
    // enough.
    return rectOf(obj, canvas).contains(turnOf(obj, canvas).undo(p));
}

namespace {
// Depth first with the parent ahead of its children, so children draw over it. An object without a
// UiRect is not listed, but its children are still visited.
void collect(SceneObject* o, std::vector<SceneObject*>& out) {
    if (!o->activeInHierarchy() || o->destroyed()) return;
    if (auto* r = o->get<UiRect>()) {
        if (r->hidden) return;  // nor its children
        out.push_back(o);
    }
    for (auto* ch : o->children()) collect(ch, out);
}

// False when a scroll view above the object clips the point away.
bool insideClips(const SceneObject& obj, Vec2 p, const Canvas& c) {
    // Starts at the parent, so a scroll view does not clip itself. Each view is tested in its own
    // turned frame.
    for (SceneObject* a = obj.parent(); a; a = a->parent())
        if (a->get<ScrollView>() && a->get<UiRect>() && !hits(*a, p, c)) return false;
    return true;
}

bool blocks(const SceneObject& o) {
    // No enabled check here: a disabled button still shields what lies beneath it. hitTest then
    // leaves it out of the hit's widgets.
    if (o.get<Button>() || o.get<Dropdown>() || o.get<ScrollView>() || o.get<TouchControl>()) return true;
    if (auto* bar = o.get<ScrollBar>(); bar && bar->interactable) return true;
    auto* img = o.get<Image>();
    return img && img->enabled() && img->catchesPointer && img->colour.a > 0;
}
}  // namespace

void rootsInDrawOrder(const std::vector<SceneObject*>& all, std::vector<SceneObject*>& out) {
    out.clear();
    for (auto* o : all)
        if (!o->parent() && !o->get<Overlay>()) out.push_back(o);
    // Roots from here on have an Overlay. The sort reads that component on both neighbours, so it
    // must not step below this index.
    size_t first = out.size();
    for (auto* o : all)
        if (!o->parent() && o->get<Overlay>()) out.push_back(o);
    // Overlays are few: an insertion sort keeps equals in creation order and needs no room.
    for (size_t i = first + 1; i < out.size(); ++i)
        for (size_t j = i; j > first && out[j - 1]->get<Overlay>()->order > out[j]->get<Overlay>()->order; --j)
            std::swap(out[j - 1], out[j]);
}

std::vector<SceneObject*> drawOrder(const std::vector<SceneObject*>& all) {
    std::vector<SceneObject*> roots, out;
    rootsInDrawOrder(all, roots);
    for (auto* o : roots) collect(o, out);
    return out;
}

Rect scrollHandle(const ScrollBar& bar, const Rect& t) {
    float v = std::clamp(bar.value(), 0.0f, 1.0f);
    // The handle takes a fifth of the longer side, and a square track counts as horizontal. A
    // track 200 wide at value 0.5 has a 40 wide handle, offset by 80. pointerDown and pointerMove
    // repeat this test to choose the axis and must agree with it.
    if (t.w >= t.h) {
        float hw = t.w * 0.2f;
        return {t.x + (t.w - hw) * v, t.y, hw, t.h};
    }
    float hh = t.h * 0.2f;
    return {t.x, t.y + (t.h - hh) * v, t.w, hh};
}

Rect Interaction::optionRect(const Dropdown& d, int i) const {
    Rect r = rectOf(d.object(), canvas_);
    // Options stack towards lower y: for a dropdown at y 100 with height 30, option 0 starts at 70
    // and option 1 at 40.
    return {r.x, r.y - float(i + 1) * r.h, r.w, r.h};
}

Interaction::Hit Interaction::hitTest(Vec2 p) const {
    Hit hit;
    // The open list goes before the draw order, modal and clip checks, since its options lie
    // outside the dropdown's own rect.
    if (open_ && open_->activeAndEnabled()) {
        for (int i = 0; i < int(open_->options.size()); ++i)
            if (optionRect(*open_, i).contains(p)) {
                hit.object = &open_->object();
                hit.dropdown = open_;
                hit.option = i;
                return hit;
            }
    }
    auto order = drawOrder(allObjects());
    SceneObject* modal = modalOverlay();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = *it;
        if (!blocks(*o) || !hits(*o, p, canvas_) || !insideClips(*o, p, canvas_)) continue;
        if (modal && !reachable(*o)) return hit;  // the modal overlay takes every point
        // Set even if the climb below finds no widget, as for a plain image that catches the
        // pointer.
        hit.object = o;
        // Climbs to the widget that owns the object, so a press on an image inside a button finds
        // the button. A scroll view does not end the climb; a button further up can still be
        // found.
        for (SceneObject* a = o; a; a = a->parent()) {
            auto pick = [](auto* c) { return c && c->activeAndEnabled() ? c : nullptr; };
            if ((hit.control = pick(a->get<TouchControl>()))) break;
            if (!hit.button) hit.button = pick(a->get<Button>());
            if (!hit.scrollBar)
                if (ScrollBar* bar = pick(a->get<ScrollBar>()); bar && bar->interactable) hit.scrollBar = bar;
            if (!hit.dropdown) hit.dropdown = pick(a->get<Dropdown>());
            if (!hit.scrollView) hit.scrollView = pick(a->get<ScrollView>());
            if (hit.button || hit.scrollBar || hit.dropdown) break;
        }
        return hit;
    }
    return hit;
}

void Interaction::pointerDown(Vec2 p) {
    Hit h = hitTest(p);
    downOption_ = -1;
    downOnDropdown_ = nullptr;
    if (open_) {
        if (h.option >= 0) {
            // Remembered for now; pointerUp chooses the option if the release lands on it as well.
            downOption_ = h.option;
            return;
        }
        // A press on the open dropdown itself keeps the list, so that pointerUp can toggle it
        // shut. Clearing it here would make the release open it again.
        if (h.dropdown != open_) open_ = nullptr;  // a press elsewhere closes the list
    }
    if (h.button) {
        held_ = h.button;
        heldInside_ = true;
        // A button in a scrolled list: moving on turns the press into a drag of the list.
        for (SceneObject* a = h.button->object().parent(); a; a = a->parent())
            if (auto* view = a->get<ScrollView>(); view && view->activeAndEnabled()) {
                pendingView_ = view;
                dragStart_ = p;
                dragStartValue_ = view->normalizedPosition;
                break;
            }
    } else if (h.scrollBar) {
        dragBar_ = h.scrollBar;
        Rect t = rectOf(dragBar_->object(), canvas_);
        Rect hd = scrollHandle(*dragBar_, t);
        // Pressing off the handle jumps it there; then it follows the pointer.
        if (!hd.contains(p)) {
            // Centres the handle on the pointer: on a track 200 wide at x 0 with a 40 wide handle,
            // a press at 100 gives (100 - 20) / 160 = 0.5. The lower bound prevents division by
            // zero on an empty track.
            float v = t.w >= t.h ? (p.x - t.x - hd.w * 0.5f) / std::max(1e-3f, t.w - hd.w)
                                 : (p.y - t.y - hd.h * 0.5f) / std::max(1e-3f, t.h - hd.h);
            dragBar_->setValue(v);
        }
        dragStart_ = p;
        // Read back after a possible jump, so the drag starts from the value the bar holds. Bars
        // use just the x part.
        dragStartValue_ = Vec2(dragBar_->value());
    } else if (h.dropdown) {
        downOnDropdown_ = h.dropdown;
    } else if (h.scrollView) {
        dragView_ = h.scrollView;
        dragStart_ = p;
        dragStartValue_ = dragView_->normalizedPosition;
    }
}

void Interaction::pointerMove(Vec2 p) {
    // dragStart_ stays at the press point, so once the threshold is passed the content catches up
    // with the whole movement.
    if (pendingView_ && glm::distance(p, dragStart_) > kDragSlop) {
        dragView_ = pendingView_;
        pendingView_ = nullptr;
        held_ = nullptr;  // no press: it was a drag
        heldInside_ = false;
    }
    if (held_) heldInside_ = hitTest(p).button == held_;
    if (dragBar_) {
        Rect t = rectOf(dragBar_->object(), canvas_);
        Rect hd = scrollHandle(*dragBar_, t);
        float v = t.w >= t.h ? dragStartValue_.x + (p.x - dragStart_.x) / std::max(1e-3f, t.w - hd.w)
                             : dragStartValue_.x + (p.y - dragStart_.y) / std::max(1e-3f, t.h - hd.h);
        dragBar_->setValue(v);
    }
    if (dragView_ && dragView_->content) {
        Rect vp = rectOf(dragView_->object(), canvas_);
        Rect ct = rectOf(*dragView_->content, canvas_);
        Vec2 d = p - dragStart_;
        // An axis that does not scroll, or whose content matches the viewport, keeps its value
        // from the press. With viewport 100 and content 300, moving by -50 adds -50 / -200 = 0.25.
        Vec2 n = dragStartValue_;
        // Content follows the pointer: moving it by d changes the position by d / (viewport - content).
        if (dragView_->horizontal && std::abs(vp.w - ct.w) > 1e-3f) n.x = dragStartValue_.x + d.x / (vp.w - ct.w);
        if (dragView_->vertical && std::abs(vp.h - ct.h) > 1e-3f) n.y = dragStartValue_.y + d.y / (vp.h - ct.h);
        dragView_->normalizedPosition = glm::clamp(n, Vec2(0.0f), Vec2(1.0f));
        if (dragView_->horizontal && dragView_->horizontalBar) dragView_->horizontalBar->setValue(n.x);
        if (dragView_->vertical && dragView_->verticalBar) dragView_->verticalBar->setValue(n.y);
    }
}

Button* Interaction::pointerUp(Vec2 p) {
    Hit h = hitTest(p);
    Button* pressed = nullptr;
    if (held_ && h.button == held_) {
        Button* b = held_;
        // Cleared before press and onClick run, so code they call finds no button held.
        held_ = nullptr;
        if (b->press()) {
            pressed = b;
            if (onClick) onClick(*b);
        }
    }
    if (downOption_ >= 0 && open_ && h.dropdown == open_ && h.option == downOption_) {
        Dropdown* d = open_;
        // The list is closed before the value changes, so code run by setValue sees it shut.
        open_ = nullptr;
        d->setValue(downOption_);
    } else if (downOnDropdown_ && h.dropdown == downOnDropdown_ && h.option < 0) {
        open_ = open_ == downOnDropdown_ ? nullptr : downOnDropdown_;
    }
    // The press state ends here, whatever was hit. open_ is left alone, since an open list
    // outlives the press that opened it.
    held_ = nullptr;
    heldInside_ = false;
    downOption_ = -1;
    downOnDropdown_ = nullptr;
    dragBar_ = nullptr;
    dragView_ = nullptr;
    pendingView_ = nullptr;
    return pressed;
}

// Ends a press without its effects: no button is pressed and no option chosen. An open list stays
// open.
void Interaction::cancel() {
    held_ = nullptr;
    heldInside_ = false;
    downOption_ = -1;
    downOnDropdown_ = nullptr;
    dragBar_ = nullptr;
    dragView_ = nullptr;
    pendingView_ = nullptr;
}

void Interaction::forget(const SceneObject& obj) {
    // Reads the owner through each stored pointer, so forget has to run while those components
    // still exist.
    auto on = [&](Component* c) { return c && &c->object() == &obj; };
    if (on(held_)) held_ = nullptr, heldInside_ = false;
    if (on(open_)) open_ = nullptr;
    if (on(downOnDropdown_)) downOnDropdown_ = nullptr;
    if (on(dragBar_)) dragBar_ = nullptr;
    if (on(dragView_)) dragView_ = nullptr;
    if (on(pendingView_)) pendingView_ = nullptr;
    // The pressed option is an index into the open list and means nothing without it.
    if (!open_) downOption_ = -1;
}

// ---- fingers ----

Fingers::~Fingers() {
    // No presses on the way out: controls let go, the pointer is released.
    for (auto& [id, f] : fingers_) release(id, f);
    if (primary_ != kNone) Pointer::release();
}

TouchControl* Fingers::controlOf(int id) const {
    auto it = fingers_.find(id);
    return it != fingers_.end() && TouchControl::alive(it->second.control) ? it->second.control : nullptr;
}

Vec2 Fingers::positionOf(int id) const {
    auto it = fingers_.find(id);
    return it != fingers_.end() ? it->second.at : Vec2(0.0f);
}

// Lets go of the control but keeps the finger's entry, so its later moves and lift are still
// followed.
void Fingers::release(int id, Finger& f) {
    if (TouchControl::alive(f.control)) f.control->touchEnded(id);
    f.control = nullptr;
}

void Fingers::newFrame(uint64_t frame) {
    // Shared by all Fingers objects, as the touch list is: the first call in a frame clears the
    // flags, and later calls with the same number leave new touches alone. The starting value
    // keeps frame 0 from looking already cleared.
    static uint64_t cleared = ~uint64_t(0);
    if (cleared != frame) {
        cleared = frame;
        for (auto& t : Touches::current()) {
            t.delta = Vec2(0.0f);
            t.began = false;
        }
    }
    // A modal overlay (a full-screen ad) over a held control takes it from the finger too.
    for (auto& [id, f] : fingers_)
        if (f.control && (!TouchControl::alive(f.control) || !f.control->activeAndEnabled() ||
                          !reachable(f.control->object()) || hiddenInHierarchy(f.control->object())))
            release(id, f);
}

void Fingers::down(int id, Vec2 p) {
    if (fingers_.count(id)) return;  // already down
    if (!Input::multiTouch() && !fingers_.empty()) return;  // only the first finger counts
    Finger f;
    f.at = p;
    Interaction::Hit h = ui_.hitTest(p);
    if (h.control && h.option < 0) {
        const Rect r = rectOf(h.control->object(), ui_.canvas());
        f.control = h.control;
        // Stored before touchBegan, so controlOf and positionOf already answer for this finger
        // during the call.
        fingers_[id] = f;
        h.control->touchBegan(id, p, CanvasRect{r.x, r.y, r.w, r.h});
    } else {
        fingers_[id] = f;
        // Further fingers are listed as touches but do not move the pointer. When the primary
        // finger lifts, the next one to go down takes over, not one already resting.
        if (primary_ == kNone) {
            primary_ = id;
            Pointer::press(p);
            ui_.pointerDown(p);
        }
    }
    const bool onWidget = h.control || h.button || h.scrollBar || h.dropdown || h.scrollView || h.option >= 0;
    Touches::current().push_back({id, p, Vec2(0.0f), true, onWidget});
}

void Fingers::move(int id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    it->second.at = p;
    for (auto& t : Touches::current())
        if (t.id == id) {
            // Adds up over the frame: moves of 3 and 4 give a delta of 7. It needs the old
            // position, so the position is updated after it.
            t.delta += p - t.position;
            t.position = p;
        }
    if (TouchControl::alive(it->second.control)) it->second.control->touchMoved(id, p);
    if (id == primary_) {
        Pointer::moveTo(p);
        ui_.pointerMove(p);
    }
}

void Fingers::up(int id, Vec2 p) {
    auto it = fingers_.find(id);
    if (it == fingers_.end()) return;
    auto& t = Touches::current();
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Touch& x) { return x.id == id; }), t.end());
    // Has to precede the erase, which destroys the entry and makes the iterator invalid.
    release(id, it->second);
    fingers_.erase(it);
    if (id == primary_) {
        primary_ = kNone;
        // The lift point goes through pointerMove first, so a drag ends exactly there and a lift
        // beyond the drag threshold scrolls the list instead of clicking.
        ui_.pointerMove(p);
        ui_.pointerUp(p);
        Pointer::release();
    }
}

void Fingers::liftAll() {
    while (!fingers_.empty()) {
        // Fetched anew each round because up erases the entry. These are ordinary lifts, so a
        // button held under the pointer is pressed, unlike in the destructor.
        auto it = fingers_.begin();
        up(it->first, it->second.at);
    }
}

void Fingers::forget(const SceneObject& obj) {
    // Controls on the object get their touchEnded first, then the pointer side drops what it
    // holds.
    for (auto& [id, f] : fingers_)
        if (TouchControl::alive(f.control) && &f.control->object() == &obj) release(id, f);
    ui_.forget(obj);
}

}  // namespace ts::ui
