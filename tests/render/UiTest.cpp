// Interface layout and pointer interaction, without graphics.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/render/UiLayout.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"
#include "tests/support/SceneObjects.h"

using namespace ts;
using ui::Rect;

namespace {

class Ui : public ::testing::Test {
protected:
    void SetUp() override { ia.setCanvas(ui::Canvas::forScreen(1920, 1080)); }

    SceneObject& widget(const std::string& name, Rect at, SceneObject* parent = nullptr) {
        return test::widgetAt(name, {at.x, at.y, at.w, at.h}, parent);
    }
    Button& button(const std::string& name, Rect at, int& clicks, SceneObject* parent = nullptr) {
        auto& b = widget(name, at, parent).add<Button>();
        b.addListener([&clicks] { ++clicks; });
        return b;
    }
    Button* tap(Vec2 p) {
        ia.pointerDown(p);
        return ia.pointerUp(p);
    }

    Runtime rt;
    ui::Interaction ia;
};

}  // namespace

TEST(UiLayout, AnchorsPivotAndNesting) {
    Rect canvas{0, 0, 1920, 1080};
    struct Case {
        const char* what;
        Vec2 amin, amax, pivot, pos, size;
        Rect expect;
    } cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {1810, 1010, 100, 50}},
        {"stretched full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1920, 1080}},
        {"stretched with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10, 1880, 1060}},
        {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 80}, {0, 10, 1920, 80}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        UiRect r;
        r.anchorMin = c.amin;
        r.anchorMax = c.amax;
        r.pivot = c.pivot;
        r.anchoredPosition = c.pos;
        r.size = c.size;
        Rect got = ui::layout(r, canvas);
        EXPECT_FLOAT_EQ(got.x, c.expect.x);
        EXPECT_FLOAT_EQ(got.y, c.expect.y);
        EXPECT_FLOAT_EQ(got.w, c.expect.w);
        EXPECT_FLOAT_EQ(got.h, c.expect.h);
    }

    // Nested: a child anchored to its parent's top right, parent in the centre of a
    // wide screen (the canvas widens with the aspect, keeping the geometric mean).
    Runtime rt;
    auto& parent = createObject("P");
    auto& pr = parent.add<UiRect>();
    pr.size = {400, 200};
    auto& child = createObject("C", &parent);
    auto& cr = child.add<UiRect>();
    cr.anchorMin = cr.anchorMax = {1, 1};
    cr.pivot = {1, 1};
    cr.size = {50, 50};
    ui::Canvas wide = ui::Canvas::forScreen(2560, 1080);
    EXPECT_NEAR(wide.width / wide.height, 2560.0f / 1080.0f, 1e-4f);
    EXPECT_NEAR(wide.width * wide.height, 1920.0f * 1080.0f, 1.0f);
    Rect c = ui::rectOf(child, wide);
    EXPECT_NEAR(c.x + c.w, wide.width / 2 + 200, 1e-3f);
    EXPECT_NEAR(c.y + c.h, wide.height / 2 + 100, 1e-3f);
    EXPECT_NEAR(wide.fromPixel({0, 0}).y, wide.height, 1e-3f);  // pixel rows run down, canvas up
}

TEST_F(Ui, ButtonPressedOnlyWhenActiveInteractableAndReleasedInside) {
    int clicks = 0;
    Button& b = button("Ok", {100, 100, 200, 100}, clicks);
    struct Case {
        const char* what;
        bool active, enabled, interactable;
        Vec2 down, up;
        int clicks;
    } cases[] = {
        {"tap inside", true, true, true, {150, 150}, {150, 150}, 1},
        {"released outside", true, true, true, {150, 150}, {500, 500}, 0},
        {"pressed outside, released inside", true, true, true, {500, 500}, {150, 150}, 0},
        {"not interactable", true, true, false, {150, 150}, {150, 150}, 0},
        {"disabled component", true, false, true, {150, 150}, {150, 150}, 0},
        {"inactive object", false, true, true, {150, 150}, {150, 150}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        b.object().setActive(c.active);
        b.setEnabled(c.enabled);
        b.interactable = c.interactable;
        ia.pointerDown(c.down);
        ia.pointerMove(c.up);
        ia.pointerUp(c.up);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(ia.heldButton(), nullptr);
    }
}

TEST_F(Ui, TurnedAndScaledWidgetsAreHitWhereTheyAreDrawn) {
    // A bar 400 wide and 60 high about its centre (500, 500) with a 30x40 button at its
    // right end; the bar turns and scales about its pivot, the tip with it.
    int bar = 0, tip = 0;
    Button& b = button("Bar", {0, 0, 400, 60}, bar);
    auto& br = *b.object().get<UiRect>();
    br.pivot = {0.5f, 0.5f};
    br.anchoredPosition = {500, 500};
    auto& tr = *button("Tip", {0, 0, 30, 40}, tip, &b.object()).object().get<UiRect>();
    tr.anchorMin = tr.anchorMax = tr.pivot = {1, 0.5f};
    const float d45 = 120 * 0.70710678f;
    struct Case {
        const char* what;
        float degrees, scale;
        Vec2 at;
        int bar, tip;
    } cases[] = {
        {"flat: along the bar", 0, 1, {600, 500}, 1, 0},
        {"flat: the tip", 0, 1, {685, 500}, 0, 1},
        {"a quarter turn: off the bar now", 90, 1, {600, 500}, 0, 0},
        {"a quarter turn: up the bar", 90, 1, {500, 600}, 1, 0},
        {"a quarter turn: the tip on top", 90, 1, {500, 685}, 0, 1},
        {"a quarter turn the other way: the tip below", -90, 1, {500, 315}, 0, 1},
        {"half a turn: the tip on the left", 180, 1, {315, 500}, 0, 1},
        {"45 degrees: along the bar", 45, 1, {500 + d45, 500 + d45}, 1, 0},
        {"45 degrees: the flat bar's corner is off it", 45, 1, {690, 520}, 0, 0},
        {"halved: the tip comes in", 0, 0.5f, {585, 500}, 0, 1},
        {"halved: where the tip was is off", 0, 0.5f, {685, 500}, 0, 0},
        {"halved and a quarter turn", 90, 0.5f, {500, 585}, 0, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        bar = tip = 0;
        b.object().setLocalRotation(glm::angleAxis(glm::radians(c.degrees), Vec3(0, 0, 1)));
        b.object().setLocalScale({c.scale, c.scale, 0});
        tap(c.at);
        EXPECT_EQ(bar, c.bar);
        EXPECT_EQ(tip, c.tip);
    }
}

TEST_F(Ui, TopmostWidgetTakesThePressAndImagesBlock) {
    int under = 0, over = 0, child = 0;
    button("Under", {0, 0, 400, 400}, under);
    auto& panel = widget("Cover", {0, 0, 300, 300});
    panel.add<Image>();
    // An icon inside a button passes the press on to the button.
    Button& top = button("Top", {0, 0, 100, 100}, over);
    auto& icon = widget("Icon", {10, 10, 50, 50}, &top.object());
    icon.add<Image>();
    (void)child;
    tap({20, 20});
    EXPECT_EQ(over, 1);
    tap({200, 200});  // on the cover image: nothing
    EXPECT_EQ(under, 0);
    tap({350, 350});  // outside the cover, on the button below
    EXPECT_EQ(under, 1);
    panel.setActive(false);
    tap({200, 200});
    EXPECT_EQ(under, 2);
}

TEST_F(Ui, DropdownOpensAndTakesAChoice) {
    auto& o = widget("Quality", {100, 500, 300, 60});
    auto& d = o.add<Dropdown>();
    d.options = {"Low", "Medium", "High"};
    int changes = 0;
    d.onValueChanged.push_back([&](Dropdown&) { ++changes; });
    tap({150, 530});
    ASSERT_EQ(ia.openDropdown(), &d);
    Rect second = ia.optionRect(d, 2);
    EXPECT_FLOAT_EQ(second.y, 500 - 3 * 60);
    tap(second.centre());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ia.openDropdown(), nullptr);
    tap({150, 530});
    tap({1500, 900});  // a press elsewhere closes it without a choice
    EXPECT_EQ(ia.openDropdown(), nullptr);
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(changes, 1);
}

TEST_F(Ui, ScrollBarAndScrollViewDrag) {
    auto& barObj = widget("Bar", {100, 100, 1000, 40});
    auto& bar = barObj.add<ScrollBar>();
    // The handle is a fifth of the track: its travel is 800 units.
    ia.pointerDown({200, 120});  // on the handle at value 0
    ia.pointerMove({600, 120});
    EXPECT_NEAR(bar.value(), 0.5f, 1e-4f);
    ia.pointerMove({2000, 120});
    EXPECT_FLOAT_EQ(bar.value(), 1.0f);
    ia.pointerUp({2000, 120});
    ia.pointerDown({500, 120});  // off the handle: jumps there
    ia.pointerUp({500, 120});
    EXPECT_NEAR(bar.value(), (500.0f - 100 - 100) / 800, 1e-4f);

    auto& view = widget("List", {1200, 100, 400, 400});
    auto& sv = view.add<ScrollView>();
    auto& content = widget("Content", {0, 0, 400, 1200}, &view);
    sv.content = &content;
    Rect top = ui::rectOf(content, ia.canvas());
    EXPECT_FLOAT_EQ(top.y + top.h, 500);  // at the top: content top on the viewport top
    ia.pointerDown({1300, 300});
    ia.pointerMove({1300, 700});  // drag up by 400 of the 800 there is to scroll
    ia.pointerUp({1300, 700});
    EXPECT_NEAR(sv.normalizedPosition.y, 0.5f, 1e-4f);
    Rect mid = ui::rectOf(content, ia.canvas());
    EXPECT_NEAR(mid.y + mid.h, 900, 1e-3f);
    // A button of the content is pressed through the viewport, and not where the
    // viewport clips it away.
    int clicks = 0;
    button("Row", {0, 0, 400, 100}, clicks, &content);  // content bottom: y -300..-200 now
    tap({1300, -250});
    EXPECT_EQ(clicks, 0);
    sv.normalizedPosition = {0, 0};  // scrolled to the bottom: the row is at 100..200
    tap({1300, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Ui, OverlaysDrawAboveTheSceneAndAModalOneTakesAllInput) {
    int under = 0, inside = 0, banner = 0;
    button("SceneButton", {100, 100, 200, 100}, under);
    auto& top = widget("Modal", {0, 0, 1920, 1080});
    auto& modal = top.add<Overlay>();
    modal.order = 200;
    modal.modal = true;
    top.add<Image>();  // a veil over the whole screen
    button("Close", {1700, 900, 100, 100}, inside, &top);
    auto& low = widget("Banner", {100, 100, 300, 100});
    low.add<Overlay>().order = 100;
    button("BannerButton", {0, 0, 300, 100}, banner, &low);
    auto& later = widget("CreatedLater", {0, 0, 10, 10});

    std::vector<SceneObject*> roots;
    ui::rootsInDrawOrder(allObjects(), roots);
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(roots[0]->name(), "SceneButton");
    EXPECT_EQ(roots[1], &later);  // plain roots first, in creation order
    EXPECT_EQ(roots[2], &low);    // then the overlays by order
    EXPECT_EQ(roots[3], &top);

    // While the modal one is active, neither taps nor presses reach anything else.
    EXPECT_EQ(modalOverlay(), &top);
    EXPECT_EQ(tap({150, 150}), nullptr);
    EXPECT_FALSE(findObject("SceneButton")->get<Button>()->press());
    EXPECT_FALSE(findObject("BannerButton")->get<Button>()->press());
    EXPECT_NE(tap({1750, 950}), nullptr);
    EXPECT_EQ(inside, 1);
    top.setActive(false);
    EXPECT_EQ(modalOverlay(), nullptr);
    EXPECT_EQ(tap({150, 150})->object().name(), "BannerButton");  // the overlay is above the scene
    EXPECT_TRUE(findObject("SceneButton")->get<Button>()->press());
    EXPECT_EQ(under, 1);
    EXPECT_EQ(banner, 1);
}

TEST_F(Ui, TheModalOverlayIsTheTopmostByOrderThenTheLastMade) {
    auto& first = widget("First", {0, 0, 10, 10});
    auto& second = widget("Second", {0, 0, 10, 10});
    // Overlays added in the other order than their objects were made.
    auto& onSecond = second.add<Overlay>();
    onSecond.modal = true;
    auto& onFirst = first.add<Overlay>();
    onFirst.modal = true;
    EXPECT_EQ(modalOverlay(), &second);  // equal orders: the object made last
    onFirst.order = 1;
    EXPECT_EQ(modalOverlay(), &first);
    onFirst.setEnabled(false);
    EXPECT_EQ(modalOverlay(), &second);
    // Only a root's first overlay counts.
    auto& plain = widget("Plain", {0, 0, 10, 10});
    plain.add<Overlay>();
    plain.add<Overlay>().modal = true;
    EXPECT_EQ(modalOverlay(), &second);
    // A removed overlay is gone from the look.
    destroy(onSecond);
    rt.frame(1.0 / 60);
    EXPECT_EQ(modalOverlay(), nullptr);
}

namespace {
// A control that notes what its fingers do.
struct Recorder : TouchControl {
    std::vector<std::string> seen;
    void fingerDown(int id, Vec2, const CanvasRect& r) override {
        seen.push_back("down " + std::to_string(id) + " " + std::to_string(int(r.w)));
    }
    void fingerMove(int id, Vec2) override { seen.push_back("move " + std::to_string(id)); }
    void fingerUp(int id) override { seen.push_back("up " + std::to_string(id)); }
};
}  // namespace

TEST_F(Ui, FingersOnAControlStayWithItAndTheNextOneIsThePointer) {
    Input::setMultiTouch(true);
    ui::Fingers fingers(ia);
    int clicks = 0;
    button("Under", {0, 0, 400, 400}, clicks);
    auto& pad = widget("Pad", {0, 0, 200, 200}).add<Recorder>();  // over the button
    auto& bar = widget("Shown", {500, 0, 40, 400}).add<ScrollBar>();
    bar.interactable = false;  // an indicator: presses go through it
    button("Behind", {500, 0, 40, 400}, clicks);

    fingers.down(1, {100, 100});
    fingers.move(1, {300, 300});  // off the control: still its finger
    EXPECT_EQ(fingers.controlOf(1), &pad);
    EXPECT_FALSE(Pointer::down());
    fingers.down(2, {300, 300});  // the next finger presses the button under
    fingers.up(2, {300, 300});
    EXPECT_EQ(clicks, 1);
    fingers.up(1, {300, 300});
    EXPECT_EQ(clicks, 1);  // the control's finger pressed nothing
    fingers.down(3, {520, 200});
    fingers.move(3, {520, 380});
    fingers.up(3, {520, 380});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(bar.value(), 0.0f);
    EXPECT_EQ(pad.seen, (std::vector<std::string>{"down 1 200", "move 1", "up 1"}));

    // Hidden while held: the control lets go at the next frame; the finger goes nowhere.
    fingers.down(4, {50, 50});
    pad.object().setActive(false);
    fingers.newFrame(1);
    EXPECT_EQ(pad.seen.back(), "up 4");
    EXPECT_FALSE(pad.held());
    pad.object().setActive(true);
    fingers.move(4, {60, 60});
    fingers.up(4, {60, 60});
    EXPECT_EQ(pad.seen.back(), "up 4");
    EXPECT_EQ(clicks, 2);

    // A modal overlay coming up over a held control takes it from the finger.
    fingers.down(6, {50, 50});
    auto& veil = widget("Veil", {0, 0, 1920, 1080});
    veil.add<Overlay>().modal = true;
    fingers.newFrame(2);
    EXPECT_EQ(pad.seen.back(), "up 6");
    fingers.up(6, {50, 50});
    veil.setActive(false);

    // Removed while held: no call reaches it afterwards.
    fingers.down(5, {50, 50});
    fingers.forget(pad.object());
    destroy(pad.object());
    rt.frame(1.0 / 60);
    fingers.move(5, {70, 70});
    fingers.up(5, {70, 70});
    EXPECT_EQ(fingers.controlOf(5), nullptr);
}

TEST_F(Ui, HiddenWidgetsStayActiveButNoPointerFingerOrHoldReachesThem) {
    Input::setMultiTouch(true);
    ui::Fingers fingers(ia);
    int under = 0, top = 0;
    button("Under", {0, 0, 400, 400}, under);
    auto& group = widget("Group", {0, 0, 400, 400});
    Button& inside = button("Inside", {0, 0, 200, 200}, top, &group);
    auto& pad = widget("Pad", {200, 200, 200, 200}, &group).add<Recorder>();

    fingers.down(1, {300, 300});
    group.get<UiRect>()->hidden = true;
    fingers.newFrame(1);  // hidden while held: it lets go
    EXPECT_EQ(pad.seen.back(), "up 1");
    fingers.up(1, {300, 300});
    EXPECT_EQ(under, 0);  // that finger went nowhere

    EXPECT_TRUE(hiddenInHierarchy(inside.object()));
    EXPECT_TRUE(inside.object().activeInHierarchy());
    tap({50, 50});  // through the hidden button to the one below
    EXPECT_EQ(top, 0);
    EXPECT_EQ(under, 1);
    fingers.down(2, {300, 300});
    EXPECT_EQ(fingers.controlOf(2), nullptr);
    fingers.up(2, {300, 300});
    EXPECT_EQ(under, 2);
    const auto order = ui::drawOrder(allObjects());
    EXPECT_EQ(std::count(order.begin(), order.end(), &inside.object()), 0);
    // Code still presses it (a replayed run's presses).
    EXPECT_TRUE(inside.press());
    EXPECT_EQ(top, 1);

    group.get<UiRect>()->hidden = false;
    tap({50, 50});
    EXPECT_EQ(top, 2);
    EXPECT_EQ(under, 2);
}

TEST_F(Ui, WithoutMultiTouchOnlyTheFirstFingerCounts) {
    Input::setMultiTouch(false);
    ui::Fingers fingers(ia);
    auto& pad = widget("Pad", {0, 0, 200, 200}).add<Recorder>();
    int clicks = 0;
    button("Go", {1000, 0, 200, 200}, clicks);
    fingers.down(1, {100, 100});
    fingers.down(2, {1100, 100});
    fingers.up(2, {1100, 100});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Touches::count(), 1);
    fingers.up(1, {100, 100});
    fingers.down(2, {1100, 100});
    fingers.up(2, {1100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pad.seen.size(), 2u);
}
