/*
 * Saves a placement, loads it back and checks what replaces a stored value that is out of range.
 * Width and height fall back together, and so do x and y, while the other values are kept.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

namespace ts {
namespace {

TEST(WindowPlacement, ReadsWhatWasSavedAndDefaultsWhatIsOutOfRange) {
    PreferenceStore store;
    EXPECT_EQ(WindowPlacement::load(store), WindowPlacement{});
    // In order: width, height, x, y and fullscreen.
    WindowPlacement p{900, 600, 40, 30, true};
    p.save(store);
    EXPECT_EQ(WindowPlacement::load(store), p);

    struct Case { const char* key; int value; WindowPlacement expect; } cases[] = {
        {"windowWidth", 100, {1280, 720, 40, 30, true}},      // too narrow: the size goes back
        {"windowHeight", 99999, {1280, 720, 40, 30, true}},
        {"windowX", -5, {900, 600, -1, -1, true}},             // off the desktop: centred
        {"windowY", 20000, {900, 600, -1, -1, true}},
        {"windowFullscreen", 7, {900, 600, 40, 30, false}},
    };
    for (auto& c : cases) {
        // Puts back the key the previous case spoiled, so one value at a time is wrong.
        p.save(store);
        store.setInt(c.key, c.value);
        EXPECT_EQ(WindowPlacement::load(store), c.expect) << c.key << " = " << c.value;
    }
}

TEST(WindowPlacement, SavingTheSamePlacementWritesNothing) {
    PreferenceStore store;
    WindowPlacement p{1000, 700, 10, 20, false};
    p.save(store);
    uint64_t before = store.statementsRun();
    p.save(store);
    EXPECT_EQ(store.statementsRun(), before);
}

}  // namespace
}  // namespace ts
