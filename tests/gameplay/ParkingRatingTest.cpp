// The parking rating: where and how the car stood when the end point stopped it.
#include <gtest/gtest.h>

#include "gameplay/ParkingRating.h"

using parking::Rect;

namespace {

// A bay 3 m across and 6 m along, facing +Z, centred at (10, 20); the car is 1.8 x 4.2.
constexpr Rect kBay{{10, 20}, {3, 6}, 0};
Rect car(float dx, float dz, float yaw) { return {{10 + dx, 20 + dz}, {1.8f, 4.2f}, yaw}; }

}  // namespace

TEST(ParkingRating, StarsFollowPlaceHeadingAndSpeed) {
    struct Case {
        const char* what;
        Rect bay, car;
        float kmh;
        int stars;
    } cases[] = {
        {"centred, straight, slow", kBay, car(0, 0, 0), 2, 3},
        {"backed in", kBay, car(0, 0, 180), 3, 3},
        {"stopped dead", kBay, car(0, 0, 0), 0, 3},
        {"reversing into the end at 4 km/h", kBay, car(0, 0, 0), -4, 3},
        {"5 km/h is still three", kBay, car(0, 0, 0), 5, 3},
        {"6 km/h", kBay, car(0, 0, 0), 6, 2},
        {"12 km/h is still two", kBay, car(0, 0, 0), 12, 2},
        {"13 km/h", kBay, car(0, 0, 0), 13, 1},
        {"4.9 degrees", kBay, car(0, 0, 4.9f), 1, 3},
        {"-4.9 degrees", kBay, car(0, 0, -4.9f), 1, 3},
        {"8 degrees", kBay, car(0, 0, 8), 1, 2},
        {"175 degrees (backed in, 5 off)", kBay, car(0, 0, 175), 1, 3},
        {"20 degrees", kBay, car(0, 0, 20), 1, 1},
        {"against the back line, wholly inside", kBay, car(0, 0.85f, 0), 1, 3},
        {"a hand's width over the side line", kBay, car(0.7f, 0, 0), 1, 2},
        {"a third over the side line", kBay, car(1.25f, 0, 0), 1, 1},
        {"half over the front line", kBay, car(0, -4, 0), 1, 1},
        {"nowhere near", kBay, car(30, 0, 0), 1, 1},
        // The same bay turned to face +X, and the car along it.
        {"turned bay, car along it", {{10, 20}, {3, 6}, 90}, car(0, 0, 90), 2, 3},
        {"turned bay, car across it", {{10, 20}, {3, 6}, 90}, car(0, 0, 0), 2, 1},
        {"turned bay, car 10 degrees off", {{10, 20}, {3, 6}, 90}, car(0, 0, 100), 2, 2},
        {"turned bay, car over its side line", {{10, 20}, {3, 6}, 90}, car(0, 0.7f, 90), 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parking::rate(c.bay, c.car, c.kmh), c.stars);
    }
}

TEST(ParkingRating, InsideShareIsTheFootprintsAreaInTheBay) {
    // Half the car's length past the end line, a quarter of its width past a side line.
    EXPECT_NEAR(parking::insideFraction(kBay, car(0, 3 + 0, 0)), 0.5f, 1e-4f);
    EXPECT_NEAR(parking::insideFraction({{0, 0}, {10, 10}, 0}, {{5, 0}, {2, 4}, 0}), 0.5f, 1e-4f);
    // A car turned 45 degrees in a big bay is wholly inside; in a tight one it is not.
    EXPECT_NEAR(parking::insideFraction({{0, 0}, {10, 10}, 0}, {{0, 0}, {1.8f, 4.2f}, 45}), 1.0f, 1e-4f);
    EXPECT_LT(parking::insideFraction({{0, 0}, {2, 5}, 0}, {{0, 0}, {1.8f, 4.2f}, 45}), 0.8f);
    // No area, no share; a car bigger than the bay is clipped to the bay's area.
    EXPECT_EQ(parking::insideFraction(kBay, {{10, 20}, {0, 4}, 0}), 0.0f);
    EXPECT_NEAR(parking::insideFraction({{0, 0}, {1, 1}, 30}, {{0, 0}, {4, 4}, 0}), 1.0f / 16, 1e-4f);
}

TEST(ParkingRating, HeadingErrorFoldsToTheBayAxis) {
    struct Case { float bay, car, error; } cases[] = {
        {0, 0, 0}, {0, 180, 0}, {0, -180, 0}, {0, 90, 90}, {0, 270, 90}, {0, 350, 10},
        {90, 100, 10}, {-90, 85, 5}, {720, 3, 3}, {0, -3, 3},
    };
    for (auto c : cases) EXPECT_NEAR(parking::headingError(c.bay, c.car), c.error, 1e-3f) << c.bay << " " << c.car;
}
