// The snap-scroll selector with five items.
#include "FrontendFixture.h"
#include "frontend/swipe.h"

namespace {

// Builds a snap-scroll selector with a chosen number of items, then moves it through the scroll
// bar or an item's button and checks which item is picked, how far the bar is pulled per frame and
// how the items scale. The build step wires the bar, the image strip and the two colours into the
// selector and runs one frame, so tests start from a selector that has already updated. The button
// and image lists are shared state that a test must empty itself before building again.
constexpr ts::Color kPlain{0.5f, 0.5f, 0.5f, 1}, kSelected{1, 0.8f, 0, 1};

struct Swipe : FrontendFixture {
    swipe* sel = nullptr;
    ts::ScrollBar* bar = nullptr;
    std::vector<ts::Button*> buttons;
    std::vector<ts::Image*> images;

    void build(int n) {
        auto& row = ts::createObject("Row");
        auto& items = ts::createObject("swipe", &row);
        auto& imageContent = ts::createObject("imageContent", &row);
        auto& barObj = ts::createObject("scrollbar", &row);
        bar = &barObj.add<ts::ScrollBar>();
        sel = &items.add<swipe>();
        sel->colors = {kPlain, kSelected};
        sel->scrollbar = &barObj;
        sel->imageContent = &imageContent;
        for (int i = 0; i < n; ++i) {
            auto& frame = ts::createObject("Item" + std::to_string(i), &items);
            auto& b = frame.add<ts::Button>();
            b.addListener([this, &b] { sel->WhichBtnClicked(&b); });
            buttons.push_back(&b);
            auto& img = ts::createObject("Image" + std::to_string(i), &imageContent);
            images.push_back(&img.add<ts::Image>());
        }
        frames(1);
    }
    float frameScale(int i) { return sel->object().child(i)->localScale().x; }
    float imageScale(int i) { return images[size_t(i)]->object().localScale().x; }
};

TEST_F(Swipe, RestingPositionsOfFiveItems) {
    build(5);
    // Resting positions are spread evenly over 0 to 1, so five items lie 1 / (5 - 1) = 0.25 apart.
    EXPECT_EQ(sel->pos, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
}

TEST_F(Swipe, DragSnapAndBorderCases) {
    struct Case {
        const char* name;
        float releasedAt;
        int selected;       // -1: none
        // A released bar covers a tenth of the way to its item per frame: from 0.3 towards 0.25
        // gives 0.295. At 0.125, halfway between 0 and 0.25, neither item wins and the bar stays
        // put.
        float barAfterOne;  // scroll bar value after one frame released
    };
    const Case cases[] = {
        {"between items 1 and 2", 0.3f, 1, 0.3f + (0.25f - 0.3f) * 0.1f},
        {"just past item 3", 0.8f, 3, 0.8f + (0.75f - 0.8f) * 0.1f},
        {"on the border of 0 and 1", 0.125f, -1, 0.125f},
        {"at the end", 1.0f, 4, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt.loadSceneNow(ts::content::kBootScene);  // an empty slate for each case
        // Both lists point into the previous case's scene, and index 0 must mean the new first
        // item.
        buttons.clear();
        images.clear();
        build(5);
        // Held: the target follows the bar and nothing snaps.
        ts::Pointer::press({100, 100});
        bar->setValue(c.releasedAt);
        frames(3);
        EXPECT_FLOAT_EQ(sel->scroll_pos, c.releasedAt);
        EXPECT_FLOAT_EQ(bar->value(), c.releasedAt);
        ts::Pointer::release();
        // Black is neither of the selector's colours, so an image that is still black shows that
        // the frame selected nothing.
        for (auto* img : images) img->colour = {0, 0, 0, 1};
        frames(1);
        EXPECT_NEAR(bar->value(), c.barAfterOne, 1e-6);
        for (int i = 0; i < 5; ++i) {
            ts::Color want = c.selected < 0 ? ts::Color{0, 0, 0, 1} : (i == c.selected ? kSelected : kPlain);
            EXPECT_EQ(images[size_t(i)]->colour, want) << "item " << i;
        }
        if (c.selected >= 0) {
            frames(200);
            EXPECT_NEAR(bar->value(), sel->pos[size_t(c.selected)], 1e-3);
            EXPECT_NEAR(frameScale(c.selected), 1.0f, 1e-3);
            EXPECT_NEAR(imageScale(c.selected), 1.2f, 1e-3);
            for (int i = 0; i < 5; ++i)
                if (i != c.selected) {
                    EXPECT_NEAR(frameScale(i), 0.8f, 1e-3);
                    EXPECT_NEAR(imageScale(i), 0.8f, 1e-3);
                }
            EXPECT_EQ(sel->object().child(c.selected)->localScale().z, 0.0f);
        }
    }
}

TEST_F(Swipe, DragAcrossABorderChangesTheSelection) {
    build(5);
    ts::Pointer::press({0, 0});
    bar->setValue(0.1f);
    frames(1);
    EXPECT_EQ(images[0]->colour, kSelected);
    // The border lies at 0.125, so 0.1 belongs to item 0 and 0.2 to item 1. The pointer is still
    // held, which keeps the bar from snapping back to 0.25.
    bar->setValue(0.2f);
    frames(1);
    EXPECT_EQ(images[0]->colour, kPlain);
    EXPECT_EQ(images[1]->colour, kSelected);
    EXPECT_FLOAT_EQ(bar->value(), 0.2f);
    EXPECT_TRUE(logged("warning", "Current Selected Level1"));
}

TEST_F(Swipe, PressingItemThreeScrollsThereAndEndsTheTransitionAfterOneSecond) {
    build(5);
    ASSERT_TRUE(buttons[3]->press());
    EXPECT_FLOAT_EQ(sel->scroll_pos, 0.75f);
    EXPECT_TRUE(sel->runIt);
    EXPECT_EQ(sel->btnNumber, 3);
    EXPECT_EQ(sel->takeTheBtn, buttons[3]);
    frames(1);
    // Two pulls: the frame-time one, then the snapping one.
    float first = 0.75f * float(kDt);
    EXPECT_NEAR(bar->value(), first + (0.75f - first) * 0.1f, 1e-6);
    EXPECT_EQ(images[3]->colour, kSelected);
    EXPECT_EQ(buttons[3]->object().name(), "Item3");
    run(0.95);
    // One frame plus 0.95 s is still inside the one-second transition; the next 0.1 s crosses its
    // end, which also sets the timer back to 0.
    EXPECT_TRUE(sel->runIt);
    run(0.1);
    EXPECT_FALSE(sel->runIt);
    EXPECT_EQ(sel->time, 0.0f);
    frames(120);
    EXPECT_NEAR(bar->value(), 0.75f, 1e-3);
}

TEST_F(Swipe, FewerThanTwoItemsDoNothing) {
    build(1);
    bar->setValue(0.4f);
    frames(5);
    EXPECT_FLOAT_EQ(bar->value(), 0.4f);
    // A single item has no spacing, as 1 / (n - 1) would divide by zero, so no positions exist and
    // a press starts no transition.
    EXPECT_TRUE(sel->pos.empty());
    ASSERT_TRUE(buttons[0]->press());
    EXPECT_FALSE(sel->runIt);
}

}  // namespace
