// The boot and menu screens draw only pictures the renderer knows, and show the
// level list's and the store's states.
#include <gtest/gtest.h>

#include <sstream>

#include "content/GameConfig.h"
#include "content/ui/Widgets.h"
#include "content/pictures/Pictures.h"
#include "engine/render/Font.h"
#include "engine/render/Textures.h"
#include "engine/render/UiLayout.h"
#include "frontend/MenuManager.h"
#include "frontend/StoreManager.h"
#include "tests/frontend/FrontendFixture.h"

namespace {

using ts::render::Pixels;

bool inAtlas(const std::string& name) {
    auto names = ts::render::pictureNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

struct Looks : FrontendFixture {
    Looks() { ts::content::registerPictures(); }
    // Every picture of every image in the scene, shown or not, is in the atlas and drawn.
    void expectPicturesKnown() {
        for (auto* o : rt.objects()) {
            auto* img = o->get<ts::Image>();
            if (!img || img->picture.empty()) continue;  // empty draws plain white on purpose
            SCOPED_TRACE(o->path());
            EXPECT_TRUE(inAtlas(img->picture)) << img->picture;
            Pixels p;
            ASSERT_TRUE(ts::render::picture(img->picture, p, 32)) << img->picture;
            int opaque = 0;
            for (size_t i = 3; i < p.rgba.size(); i += 4) opaque += p.rgba[i] > 0 ? 1 : 0;
            EXPECT_GT(opaque, 0) << img->picture << " is empty";
        }
    }
    MenuManager& menu() { return *obj("MenuManager").get<MenuManager>(); }
    StoreManager& store() { return *obj("MenuManager").get<StoreManager>(); }
};

TEST_F(Looks, BootAndMenuScenesDrawOnlyKnownPictures) {
    rt.loadSceneNow(ts::content::kBootScene);
    frames(1);
    expectPicturesKnown();
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    expectPicturesKnown();
    // The store's cards, one per vehicle, shown as the store pages through them.
    ASSERT_TRUE(press("OnclickStore"));
    for (size_t i = 0; i < store().StoreElements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(inAtlas(picture("_Attributes")));
        EXPECT_EQ(picture("_Attributes"), store().StoreElements[i].Props);
        ASSERT_TRUE(press("StorePanel/Next"));
    }
}

TEST_F(Looks, LevelTilesShowLockedOpenAndNext) {
    ts::Prefs::setInt("level", 5);
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    menu().ShowLevelSelection();
    frames(2);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        auto& b = obj("levels" + std::to_string(i));
        const char* want = i < 5 ? "level_open" : i == 5 ? "level_next" : "level_locked";
        ASSERT_EQ(b.get<ts::Image>()->picture, want);
        // The next level's number is dark on its gold tile, the others white.
        ts::Color ink = b.child(0)->get<ts::TextLabel>()->colour;
        ASSERT_EQ(ink == ts::content::ui::theme::kInk, i == 5);
    }
    auto& glow = obj("NextGlow");
    EXPECT_TRUE(glow.activeInHierarchy());
    // Centred on the tile (both pinned at the same anchor), larger than it.
    auto centre = [](const ts::UiRect& r) { return r.anchoredPosition + (ts::Vec2{0.5f, 0.5f} - r.pivot) * r.size; };
    const auto& g = *glow.get<ts::UiRect>();
    const auto& tile = *obj("levels5").get<ts::UiRect>();
    EXPECT_EQ(g.anchorMin, tile.anchorMin);
    EXPECT_EQ(g.anchorMax, tile.anchorMax);
    EXPECT_LT(glm::length(centre(g) - centre(tile)), 1.0f);
    EXPECT_GT(g.size.x, tile.size.x);

    // Everything reached: no next level, no glow.
    ts::Prefs::setInt("level", 150);
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    menu().ShowLevelSelection();
    frames(2);
    EXPECT_EQ(picture("levels99"), "level_open");
    EXPECT_FALSE(active("NextGlow"));
}

TEST_F(Looks, BuyButtonCaptionFollowsOwnership) {
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    ASSERT_TRUE(press("OnclickStore"));
    frames(1);
    EXPECT_EQ(text("StorePanel/Buy/Text"), "Select");
    ASSERT_TRUE(press("StorePanel/Next"));
    frames(1);
    EXPECT_EQ(text("StorePanel/Buy/Text"), "Buy");
    ts::Prefs::setInt("TotalCash", 100000);
    store()._TotalCash = 100000;
    ASSERT_TRUE(press("StorePanel/Buy"));
    frames(1);
    EXPECT_EQ(text("StorePanel/Buy/Text"), "Select");
}

// Fraction of a card's bar that is filled, read along the middle of bar `row`.
float filled(const Pixels& p, int row) {
    float v = 0.54f - 0.46f * float(row);
    int y = int((1 - v) * 0.5f * float(p.height));
    int track = 0, fill = 0;
    for (int x = 0; x < p.width; ++x) {
        const uint8_t* c = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
        // The empty track is a dark slate; the fill is bright in some channel.
        bool isTrack = std::abs(c[0] - 41) < 12 && std::abs(c[1] - 51) < 12 && std::abs(c[2] - 77) < 12;
        bool isFill = std::max({c[0], c[1], c[2]}) > 140;
        track += isTrack ? 1 : 0;
        fill += isFill ? 1 : 0;
    }
    return track + fill == 0 ? -1 : float(fill) / float(track + fill);
}

TEST(MenuPictures, AttributeCardBarsFollowTheValues) {
    ts::content::registerPictures();
    Pixels p;
    ASSERT_TRUE(ts::render::picture("attributes:100,0,50,25", p, 256));
    const float want[4] = {1, 0, 0.5f, 0.25f};
    for (int row = 0; row < 4; ++row) EXPECT_NEAR(filled(p, row), want[row], 0.06f) << "row " << row;
    // Values beyond the scale are drawn clamped.
    ASSERT_TRUE(ts::render::picture("attributes:250,-5,0,100", p, 128));
    EXPECT_NEAR(filled(p, 0), 1, 0.06f);
    EXPECT_NEAR(filled(p, 1), 0, 0.06f);
}

TEST(MenuPictures, AttributeNamesParseOnlyFourIntegers) {
    ts::content::registerPictures();
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"attributes:40,45,70,50", true}, {"attributes:-1,0,0,100", true}, {"attributes:1,2,3", false},
                 {"attributes:1,2,3,4,5", false},  {"attributes:1,2,x,4", false},   {"attributes:1,2,3,4 ", false},
                 {"attributes:", false},           {"attribute:1,2,3,4", false}};
    for (const Case& c : cases) {
        int v[4];
        EXPECT_EQ(ts::content::parseAttributes(c.name, v), c.ok) << c.name;
        Pixels p;
        EXPECT_EQ(ts::render::picture(c.name, p, 16), c.ok) << c.name;
    }
}

// The interface font as the renderer bakes it; widths in canvas units at `size`.
const ts::render::FontAtlas& gameFont() {
    static ts::render::FontAtlas font = [] {
        ts::render::FontAtlas f;
        f.load(ts::render::findFontFile());
        return f;
    }();
    return font;
}
float drawnWidth(const std::string& line, float size) {
    return gameFont().measure(line) * size / gameFont().pixelHeight();
}
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(MenuText, WrappedLinesFitTheWidthInTheGamesFont) {
    ASSERT_TRUE(gameFont().ok()) << gameFont().error();
    struct Case {
        std::string text;
        float size, width;
    } cases[] = {
        {"This game stores your progress on this device and shows advertisements. Please accept.", 44, 1040},
        {"Your progress, cash and settings are kept on this device only. The game shows advertisements.", 44, 1200},
        {"short", 40, 1000},
        {"averyveryverylongwordthatcannotbreak and more", 40, 200},
        {"first line\nsecond line stays apart", 40, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = ts::content::ui::wrapped(c.text, c.size, c.width);
        std::string words;
        for (const std::string& line : linesOf(out)) {
            // A single word longer than the width has nowhere to break.
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(drawnWidth(line, c.size), c.width) << line;
            }
            words += (words.empty() ? "" : " ") + line;
        }
        std::string flat = c.text;
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        EXPECT_EQ(words, flat);
    }
    EXPECT_NE(ts::content::ui::wrapped("first line\nsecond", 40, 2000).find('\n'), std::string::npos);
}

// Every line of every label of the boot and menu scenes, drawn in the game's font,
// stays within its label's width.
TEST_F(Looks, EveryLabelLineFitsItsLabel) {
    ASSERT_TRUE(gameFont().ok()) << gameFont().error();
    const ts::ui::Canvas canvas;
    for (int scene : {ts::content::kBootScene, ts::content::kMenuScene}) {
        rt.loadSceneNow(scene);
        frames(1);
        int labels = 0;
        for (auto* o : rt.objects()) {
            auto* label = o->get<ts::TextLabel>();
            if (o->destroyed() || !label || label->text.empty() || !o->get<ts::UiRect>()) continue;
            ++labels;
            const float width = ts::ui::rectOf(*o, canvas).w;
            for (const std::string& line : linesOf(label->text))
                EXPECT_LE(drawnWidth(line, label->fontSize), width + 0.5f) << o->path() << ": \"" << line << "\"";
        }
        EXPECT_GT(labels, 5) << "scene " << scene;
    }
}

}  // namespace
