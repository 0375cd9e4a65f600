// Pictures registered by name: what draws, in what order the atlas takes them, and
// where it stops. Names are unique per test, as the registry lives for the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>

#include "engine/core/LogCapture.h"
#include "engine/render/Textures.h"

using namespace ts;
using pictures::Pixels;

namespace {

// Sizes the picture before writing, so generators can pass on whatever picture they are given.
// Alpha is 255 throughout.
void solid(Pixels& out, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    out.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = out.at(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
}

// "grey:N" for N in 0..255, drawn in that grey.
bool greyValue(std::string_view name, int& v) {
    // A name shorter than the prefix fails here too, so the pointer five characters in stays
    // within the name.
    if (name.substr(0, 5) != "grey:") return false;
    auto [end, ec] = std::from_chars(name.data() + 5, name.data() + name.size(), v);
    // All the text after the colon must be the number: "grey:" has no digits, "grey:12x" stops
    // early, and "grey:300" parses but is out of range. In that last case v still holds 300, so
    // callers go by the result.
    return ec == std::errc{} && end == name.data() + name.size() && v >= 0 && v <= 255;
}

// Each test that needs greys calls this, so it works whichever test runs first or alone. The flag
// keeps the family from being added twice in one process.
void registerGreys() {
    static bool done = false;
    if (done) return;
    done = true;
    // The first function says whether a name belongs to the family; the second draws it and has to
    // parse the name again, as it gets nothing else from the first.
    pictures::addPictureFamily({[](std::string_view n) {
                                    int v = 0;
                                    return greyValue(n, v);
                                },
                                [](std::string_view n, Pixels& out, int size) {
                                    int v = 0;
                                    greyValue(n, v);
                                    solid(out, size, size, uint8_t(v), uint8_t(v), uint8_t(v));
                                }});
}

bool listed(const std::string& name) {
    auto names = render::pictureNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

TEST(Pictures, NamesDrawThroughTheirGenerators) {
    pictures::addPicture("draw_red", [](Pixels& out, int size) { solid(out, size, size, 255, 0, 0); });
    registerGreys();
    struct Case {
        const char* name;
        int size;
        bool drawn;
        uint8_t r, g, b;
    } cases[] = {
        {"draw_red", 16, true, 255, 0, 0}, {"grey:128", 8, true, 128, 128, 128}, {"white", 4, true, 255, 255, 255},
        {"grey:300", 8, false, 0, 0, 0},   {"grey:", 8, false, 0, 0, 0},         {"draw_blue", 8, false, 0, 0, 0},
        {"", 8, false, 0, 0, 0},           {"draw_red", 0, false, 0, 0, 0},
    };
    // The refused names cover a number out of range, a number left out and a name nobody
    // registered. The last row shows that a known name is refused too when the size is 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.size));
        Pixels p;
        ASSERT_EQ(render::picture(c.name, p, c.size), c.drawn);
        if (!c.drawn) continue;
        ASSERT_EQ(p.width, c.size);
        ASSERT_EQ(p.height, c.size);
        // The far corner is read, so a generator or size that filled just part of the picture
        // would show.
        const uint8_t* px = p.at(c.size - 1, c.size - 1);
        EXPECT_EQ(px[0], c.r);
        EXPECT_EQ(px[1], c.g);
        EXPECT_EQ(px[2], c.b);
        EXPECT_EQ(px[3], 255);
    }
    // A name registered again draws with its new generator.
    pictures::addPicture("draw_red", [](Pixels& out, int size) { solid(out, size, size, 0, 0, 255); });
    Pixels p;
    ASSERT_TRUE(render::picture("draw_red", p, 2));
    // Blue tells the two generators apart: the first red one left this byte at 0.
    EXPECT_EQ(p.at(0, 0)[2], 255);
}

TEST(Pictures, AtlasTakesFixedNamesThenAskedMembersOnceEach) {
    registerGreys();
    pictures::usePicture("grey:10");  // asked for before its name is fixed below: members still come last
    pictures::addPicture("order_a", [](Pixels& out, int size) { solid(out, size, size, 1, 1, 1); });
    pictures::addPicture("order_b", [](Pixels& out, int size) { solid(out, size, size, 2, 2, 2); });
    pictures::addPicture("order_a", [](Pixels& out, int size) { solid(out, size, size, 3, 3, 3); });
    pictures::usePicture("grey:20");
    // Asking again does not move the name: grey:10 must still come before grey:20 below.
    pictures::usePicture("grey:10");
    pictures::usePicture("grey:bad");  // no family takes it
    pictures::usePicture("order_b");   // fixed already

    auto names = render::pictureNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "white");
    // Gives a name's index, or names.size() when it is missing, which is how the check on grey:bad
    // shows that it was left out.
    auto pos = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(pos("order_a"), pos("order_b"));  // the first registration's place
    EXPECT_LT(pos("order_b"), pos("grey:10"));
    EXPECT_LT(pos("grey:10"), pos("grey:20"));
    EXPECT_EQ(pos("grey:bad"), std::ptrdiff_t(names.size()));
    for (const auto& n : names) EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
}

TEST(Pictures, AtlasNamesStopAtItsSizeWithOneWarning) {
    registerGreys();
    LogCapture::setEchoLevel(3);
    // Drops what was logged so far, so that the count at the end covers this test's warnings
    // alone.
    LogCapture::take();
    // Names registered by earlier tests stay in the list, so the free room is measured and not
    // assumed. The check that follows keeps the unsigned subtraction from wrapping round.
    size_t before = render::pictureNames().size();
    ASSERT_LE(before, pictures::kPictureAtlasCells);
    size_t room = pictures::kPictureAtlasCells - before;
    // Asks for three names more than fit. Starting at 100 avoids grey:10 and grey:20, which
    // another test uses. The last number is 100 + room + 2 and must stay within 255, so this works
    // for a room of up to 153; beyond that the family would refuse names.
    for (size_t i = 0; i < room + 3; ++i) pictures::usePicture("grey:" + std::to_string(100 + i));
    auto names = render::pictureNames();
    render::pictureNames();  // asked again: no second warning
    EXPECT_EQ(names.size(), pictures::kPictureAtlasCells);
    // The last name that fits and the first that does not: with room for 50, grey:149 is listed
    // and grey:150 is not.
    EXPECT_TRUE(listed("grey:" + std::to_string(100 + room - 1)));
    EXPECT_FALSE(listed("grey:" + std::to_string(100 + room)));
    // A fixed name registered now still comes before the members, which make room for it.
    pictures::addPicture("late_fixed", [](Pixels& out, int size) { solid(out, size, size, 9, 9, 9); });
    EXPECT_TRUE(listed("late_fixed"));
    int warnings = 0;
    for (const auto& l : LogCapture::take())
        if (l.level == "warning" && l.text.find("interface atlas is full") != std::string::npos) ++warnings;
    // Three names were left over and the list was asked for several times, yet the warning comes
    // once.
    EXPECT_EQ(warnings, 1);
}

TEST(Pictures, SurfacesDrawAtTheirOwnSize) {
    // A surface generator gets no size and picks its own. Unequal sides would reveal a swapped
    // width and height.
    pictures::addSurface("surface_green", [](Pixels& out) { solid(out, 64, 32, 0, 255, 0); });
    Pixels p;
    ASSERT_TRUE(render::surfaceTexture("surface_green", p));
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 32);
    EXPECT_EQ(p.at(63, 31)[1], 255);
    // The same picture is used again, so it has to be resized from 64 by 32 to the 256 of the
    // built-in white.
    ASSERT_TRUE(render::surfaceTexture("white", p));
    EXPECT_EQ(p.width, 256);
    EXPECT_EQ(p.at(255, 255)[0], 255);
    EXPECT_FALSE(render::surfaceTexture("surface_none", p));
    EXPECT_FALSE(render::picture("surface_green", p, 8));  // a surface is not an interface picture
    auto names = render::surfaceTextureNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "surface_green"), names.end());
}

TEST(Pictures, HalvingAveragesEachTwoByTwoBlock) {
    Pixels p;
    p.resize(4, 2);
    // The rows hold 0, 40, 80, 120 and 20, 60, 100, 140, so the blocks average 120 / 4 = 30 and
    // 440 / 4 = 110. Both divide evenly, so the result does not hang on rounding.
    for (int x = 0; x < 4; ++x) p.at(x, 0)[0] = uint8_t(x * 40), p.at(x, 1)[0] = uint8_t(x * 40 + 20);
    Pixels h = render::halve(p);
    ASSERT_EQ(h.width, 2);
    ASSERT_EQ(h.height, 1);
    EXPECT_EQ(h.at(0, 0)[0], (0 + 40 + 20 + 60) / 4);
    EXPECT_EQ(h.at(1, 0)[0], (80 + 120 + 100 + 140) / 4);
    // A single pixel stays one.
    Pixels one;
    one.resize(1, 1);
    // Plain halving of 1 in whole numbers would give 0 and leave an empty picture.
    EXPECT_EQ(render::halve(one).width, 1);
}
