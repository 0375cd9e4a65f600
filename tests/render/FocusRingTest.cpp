// The keyboard and gamepad focus: where it starts, how it moves, what it presses, and
// what it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/render/FocusRing.h"
#include "engine/render/UiLayout.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/Widgets.h"
#include "tests/support/SceneObjects.h"

using namespace ts;
using Nav = Input::NavAction;
using ui::Rect;

namespace {

class Focus : public ::testing::Test {
protected:
    void SetUp() override { rt.addSystem(&ring); }
    void TearDown() override { rt.removeSystem(&ring); }

    SceneObject& widget(const std::string& name, Rect at, SceneObject* parent = nullptr) {
        return test::widgetAt(name, {at.x, at.y, at.w, at.h}, parent);
    }
    Button& button(const std::string& name, Rect at, SceneObject* parent = nullptr) {
        auto& b = widget(name, at, parent).add<Button>();
        b.addListener([this, name] { pressed += name + " "; });
        return b;
    }
    // A screen-sized panel that takes the taps behind it.
    SceneObject& panel(const std::string& name) {
        auto& p = widget(name, {0, 0, 1920, 1080});
        p.add<Image>();
        return p;
    }
    // Each action in its own frame, as keys come.
    void go(std::initializer_list<Nav> actions) {
        for (Nav a : actions) {
            Input::navigate(a);
            rt.frame(1.0 / 60);
        }
    }
    std::string focused() const { return ring.focused() ? ring.focused()->name() : "-"; }

    Runtime rt;
    ui::FocusRing ring;
    std::string pressed;
};

}  // namespace

TEST_F(Focus, StartsOnTheMarkedWidgetMovesByDirectionAndPresses) {
    // A 3 x 2 grid, the middle of the top row marked; a wide button under it all.
    //   a b c
    //   d e f
    //   wide
    const char* names[6] = {"a", "b", "c", "d", "e", "f"};
    for (int i = 0; i < 6; ++i) button(names[i], {600.0f + 300 * float(i % 3), 700.0f - 200 * float(i / 3), 200, 100});
    findObject("b")->add<FirstFocus>();
    button("wide", {500, 200, 1000, 100});
    rt.frame(1.0 / 60);
    EXPECT_EQ(focused(), "-") << "no ring before a key";
    EXPECT_EQ(findObject("FocusRing"), nullptr);

    struct Step {
        Nav action;
        const char* focus;
    } steps[] = {
        {Nav::Down, "b"},  // the first action only brings the ring up
        {Nav::Left, "a"},   {Nav::Left, "a"},  // nothing further left: it stays
        {Nav::Down, "d"},   {Nav::Right, "e"}, {Nav::Right, "f"},
        {Nav::Down, "wide"}, {Nav::Up, "e"},   // back up to the one most in line
        {Nav::Up, "b"},     {Nav::Up, "b"},
    };
    for (const Step& s : steps) {
        go({s.action});
        EXPECT_EQ(focused(), s.focus);
    }
    go({Nav::Press, Nav::Back});
    EXPECT_EQ(pressed, "b ") << "Back is the bound back button's business";
    // The ring sits around the focused widget, over everything.
    SceneObject* shown = findObject("FocusRing");
    ASSERT_NE(shown, nullptr);
    const Rect b = ui::rectOf(*findObject("b"), ui::Canvas::forScreen(rt.screenWidth, rt.screenHeight));
    const Rect top = ui::rectOf(*shown->child(0), ui::Canvas::forScreen(rt.screenWidth, rt.screenHeight));
    EXPECT_LT(top.x, b.x);
    EXPECT_GT(top.x + top.w, b.x + b.w);
    EXPECT_GT(top.y, b.y + b.h);
}

TEST_F(Focus, OnlyWhatATapCouldReachTakesTheFocus) {
    auto& menu = panel("Menu");
    button("Play", {860, 500, 200, 100}, &menu);
    button("Locked", {860, 300, 200, 100}, &menu).interactable = false;
    go({Nav::Down});
    EXPECT_EQ(focused(), "Play");
    go({Nav::Down});
    EXPECT_EQ(focused(), "Play") << "a button that cannot be pressed is passed over";

    // A dialog over the menu: the menu's buttons are hidden under it.
    auto& dialog = panel("Dialog");
    button("Yes", {600, 500, 200, 100}, &dialog);
    button("No", {1100, 500, 200, 100}, &dialog).object().add<FirstFocus>();
    rt.frame(1.0 / 60);
    EXPECT_EQ(focused(), "No") << "the dialog's safe answer";
    go({Nav::Left, Nav::Press});
    EXPECT_EQ(pressed, "Yes ");

    // A modal overlay takes the focus for its own buttons, and gives it back when it goes.
    auto& card = widget("Card", {0, 0, 1920, 1080});
    card.add<Overlay>().modal = true;
    button("Close", {1700, 900, 100, 100}, &card);
    rt.frame(1.0 / 60);
    EXPECT_EQ(focused(), "Close");
    go({Nav::Down, Nav::Left});
    EXPECT_EQ(focused(), "Close");
    card.setActive(false);
    dialog.setActive(false);
    rt.frame(1.0 / 60);
    EXPECT_EQ(focused(), "Play");

    // A tap or click hands over to the pointer: the ring goes until the next key.
    Pointer::press({10, 10});
    Pointer::release();
    rt.frame(1.0 / 60);
    EXPECT_EQ(focused(), "-");
    EXPECT_FALSE(findObject("FocusRing"));
    go({Nav::Up});
    EXPECT_EQ(focused(), "Play");
}

TEST_F(Focus, SlidersAndListsTakeTheMovesAlongThem) {
    auto& volume = widget("Volume", {800, 600, 300, 30}).add<ScrollBar>();
    volume.setValue(0.5f);
    auto& speed = widget("Speed", {800, 400, 300, 60}).add<Dropdown>();
    speed.options = {"40", "50", "60"};
    go({Nav::Up});
    ASSERT_EQ(focused(), "Volume");
    go({Nav::Right, Nav::Right, Nav::Left, Nav::Press});
    EXPECT_FLOAT_EQ(volume.value(), 0.5f + ui::FocusRing::kSliderStep);
    go({Nav::Down});
    ASSERT_EQ(focused(), "Speed");
    go({Nav::Right, Nav::Right, Nav::Right});
    EXPECT_EQ(speed.value(), 2) << "stepping stops at the last entry";
    go({Nav::Press});
    EXPECT_EQ(speed.value(), 0) << "a press takes the next entry, round to the first";
    go({Nav::Up});
    EXPECT_EQ(focused(), "Volume");
}

TEST_F(Focus, AWidgetScrolledOutOfSightIsScrolledIntoView) {
    auto& list = widget("List", {400, 200, 1000, 600});
    auto& view = list.add<ScrollView>();
    auto& content = widget("Content", {0, 0, 1000, 2000}, &list);
    auto* cr = content.get<UiRect>();
    cr->anchorMin = cr->anchorMax = cr->pivot = {0, 1};
    cr->anchoredPosition = {0, 0};
    view.content = &content;
    view.normalizedPosition = {0, 1};  // the top of the list shows
    for (int i = 0; i < 10; ++i) {
        auto& b = button("row" + std::to_string(i), {}, &content);
        auto* r = b.object().get<UiRect>();
        r->anchorMin = r->anchorMax = r->pivot = {0, 1};
        r->anchoredPosition = {100, -50 - 200 * float(i)};
        r->size = {800, 150};
    }
    go({Nav::Down});
    ASSERT_EQ(focused(), "row1") << "the row nearest the middle";
    const ui::Canvas c = ui::Canvas::forScreen(rt.screenWidth, rt.screenHeight);
    for (int i = 2; i < 10; ++i) go({Nav::Down});
    EXPECT_EQ(focused(), "row9") << "rows out of sight are reached";
    const Rect vp = ui::rectOf(list, c), last = ui::rectOf(*findObject("row9"), c);
    EXPECT_GE(last.y, vp.y);
    EXPECT_LE(last.y + last.h, vp.y + vp.h);
    EXPECT_LT(view.normalizedPosition.y, 0.05f) << "scrolled to the bottom";
}

TEST_F(Focus, UncoveredDrivingControlsLeaveTheArrowsToTheDriving) {
    struct Pedal : TouchControl {};
    auto& play = panel("Play");
    button("Pause", {1700, 900, 120, 120}, &play);
    widget("Gas", {1700, 100, 150, 250}, &play).add<Pedal>();
    go({Nav::Up, Nav::Press});
    EXPECT_EQ(focused(), "-");
    EXPECT_EQ(pressed, "");
    // The pause screen covers the controls: the keys work the screen again.
    auto& pause = panel("Paused");
    button("Resume", {860, 500, 200, 100}, &pause);
    go({Nav::Up});
    EXPECT_EQ(focused(), "Resume");
}
