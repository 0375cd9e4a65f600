// The in-play interface at the screen shapes of phones and tablets: every widget on the
// canvas, none over another, the banner's corner free.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Layout.h"
#include "Run.h"
#include "content/ui/Theme.h"

using e2e::DataDir;
using e2e::run;
using e2e::Box;
using e2e::Shape;
using e2e::inside;
using e2e::overlap;
using e2e::screenLine;

namespace {

constexpr Shape kShapes[] = {{1440, 1080, "4:3"}, {1280, 720, "16:9"}, {2560, 1080, "21:9"}};

struct Widget {
    std::string path;
    Box r;  // x, y, w, h
};

// Widgets of the in-play panel a player may see at once: those showing, and the mirror
// and crash pictures that come and go. Groups that fill the screen only hold others.
std::vector<Widget> hud(const nlohmann::json& dump) {
    const double cw = dump["canvas"][0], ch = dump["canvas"][1];
    std::vector<Widget> out;
    for (auto& [path, e] : dump["objects"].items()) {
        if (path.find("/GamePlayPanel/") == std::string::npos || !e.contains("rect")) continue;
        const bool comesAndGoes = path.find("/mirrorBg") != std::string::npos || path.find("/crashImgs0") != std::string::npos;
        if (!e["active"].get<bool>() && !comesAndGoes) continue;
        const Box r = e2e::boxOf(e);
        if (r[2] >= cw && r[3] >= ch) continue;
        out.push_back({path, r});
    }
    return out;
}

}  // namespace

TEST(HudLayout, NothingOverlapsOrLeavesTheScreenFromFourThirdsToTwentyOneNinths) {
    const Shape shapes[] = {{1440, 1080, "4:3"}, {1280, 720, "16:9"}, {2400, 1080, "20:9"}, {2560, 1080, "21:9"}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) +
                              "level 3\nload 2\nframes 1\nwait 2.5\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& d = r.dumps.at(0);
        const double cw = d["canvas"][0], ch = d["canvas"][1];
        EXPECT_NEAR(cw / ch, double(s.w) / s.h, 0.01);
        const Box screen{0, 0, cw, ch}, banner{cw - 640, ch - 100, 640, 100};
        auto widgets = hud(d);
        ASSERT_GT(widgets.size(), 15u);
        for (size_t i = 0; i < widgets.size(); ++i) {
            const Widget& a = widgets[i];
            EXPECT_TRUE(inside(a.r, screen)) << a.path << " leaves the screen";
            EXPECT_FALSE(overlap(a.r, banner)) << a.path << " is in the banner's corner";
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                const Widget& b = widgets[j];
                // A widget's own parts lie on it (an icon on its chip, the lever's slot).
                if (b.path.rfind(a.path + "/", 0) == 0 || a.path.rfind(b.path + "/", 0) == 0) continue;
                EXPECT_FALSE(overlap(a.r, b.r)) << a.path << " overlaps " << b.path;
            }
        }
    }
}

namespace {

// The widgets showing on one panel, but for its card, which holds them all.
std::vector<Widget> panelWidgets(const nlohmann::json& dump, const std::string& panel) {
    std::vector<Widget> out;
    for (auto& [path, e] : dump["objects"].items()) {
        if (path.find("/" + panel + "/") == std::string::npos || !e.contains("rect") || !e["active"].get<bool>())
            continue;
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, "Card") == 0) continue;
        out.push_back({path, {e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]}});
    }
    return out;
}

bool isButton(const nlohmann::json& dump, const std::string& path) { return dump["objects"][path].contains("interactable"); }

}  // namespace

// The won panel's buttons clear the medium rectangle ad (600x500, bottom right) and the
// in-play settings lie on the screen, none over another, at every screen shape.
TEST(HudLayout, PanelsClearTheRectangleAdAndFitFromFourThirdsToTwentyOneNinths) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) +
                              "level 3\nload 2\nframes 1\nwait 2.5\npress OnClickSettings\nframes 2\ndump\n"
                              "press SettingOff\nframes 1\ncall GameManager.showlevelComplete\nad close\nwait 1\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(r.dumps.size(), 2u);
        {
            const auto& d = r.dumps[0];
            const Box screen{0, 0, d["canvas"][0], d["canvas"][1]};
            auto ws = panelWidgets(d, "SettingsPanel");
            ASSERT_GT(ws.size(), 8u);
            for (auto& [path, e] : d["objects"].items()) {
                if (path.find("/SettingsCard") == std::string::npos || !e.contains("rect")) continue;
                EXPECT_TRUE(inside({e["rect"][0], e["rect"][1], e["rect"][2], e["rect"][3]}, screen))
                    << "the settings card is clipped";
            }
            for (size_t i = 0; i < ws.size(); ++i) {
                EXPECT_TRUE(inside(ws[i].r, screen)) << ws[i].path << " leaves the screen";
                for (size_t j = i + 1; j < ws.size(); ++j) {
                    // A widget's own parts lie on it: only the panel's own widgets are compared.
                    auto own = [](const std::string& p) {
                        return p.find('/', p.find("/SettingsPanel/") + 15) == std::string::npos;
                    };
                    if (!own(ws[i].path) || !own(ws[j].path)) continue;
                    EXPECT_FALSE(overlap(ws[i].r, ws[j].r)) << ws[i].path << " overlaps " << ws[j].path;
                }
            }
        }
        const auto& d = r.dumps[1];
        const double cw = d["canvas"][0];
        EXPECT_EQ(d["adState"]["rect"]["position"], "BottomRight");
        const Box ad{cw - 600, 0, 600, 500};
        int buttons = 0;
        for (const Widget& w : panelWidgets(d, "levelCompletePanel")) {
            if (!isButton(d, w.path)) continue;
            ++buttons;
            EXPECT_FALSE(overlap(w.r, ad)) << w.path << " is under the rectangle ad";
        }
        EXPECT_GE(buttons, 3);
    }
}

namespace {


}  // namespace

// The driving scene's cards (pause, won, lost, settings): the title in the card's dark header
// band, everything else on its light face below it, the panel's own widgets none over
// another, the card on the screen, at every screen shape. Hidden and inactive parts count
// too: the dump gives every widget's rect.
TEST(HudLayout, CardContentsSitOnTheirFaceBelowTheHeaderBand) {
    struct Card { const char* panel; const char* card; } cards[] = {{"PausePanel", "PauseCard"},
                                                                    {"levelCompletePanel", "levelCompleteCard"},
                                                                    {"levelFailedPanel", "levelFailedCard"},
                                                                    {"SettingsPanel", "SettingsCard"}};
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + "level 3\nload 2\nframes 2\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& d = r.dumps.at(0);
        const Box screen{0, 0, d["canvas"][0], d["canvas"][1]};
        for (const Card& c : cards) {
            SCOPED_TRACE(c.panel);
            const std::string root = "Canvas/" + std::string(c.panel) + "/";
            const auto card = e2e::boxOf(d["objects"].at(root + c.card));
            EXPECT_TRUE(inside(card, screen)) << "the card is clipped";
            const double band = card[3] * ts::content::ui::theme::kPanelHeaderShare;
            const Box header{card[0], card[1] + card[3] - band, card[2], band},
                face{card[0], card[1], card[2], card[3] - band};
            std::vector<Widget> own;
            int checked = 0;
            for (auto& [path, e] : d["objects"].items()) {
                if (path.rfind(root, 0) != 0 || !e.contains("rect") || path == root + c.card) continue;
                const Widget w{path, e2e::boxOf(e)};
                if (path == root + "Title") {
                    EXPECT_TRUE(inside(w.r, header)) << "the title leaves the header band: " << w.r[1] << ".." << w.r[1] + w.r[3] << " in " << header[1] << ".." << header[1] + header[3];
                    continue;
                }
                ++checked;
                EXPECT_TRUE(inside(w.r, face)) << path << " is not on the card's face under the header";
                if (path.find('/', root.size()) == std::string::npos) own.push_back(w);
            }
            EXPECT_GE(checked, 4);
            for (size_t i = 0; i < own.size(); ++i)
                for (size_t j = i + 1; j < own.size(); ++j)
                    EXPECT_FALSE(overlap(own[i].r, own[j].r)) << own[i].path << " overlaps " << own[j].path;
        }
    }
}

// The level list: all ten columns inside the list at every screen shape, a gap between
// neighbours, and its card clear of the heading row and the cash pill.
TEST(HudLayout, LevelListShowsItsTenColumnsClearOfTheHeadingRow) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + "load 1\nframes 2\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& d = r.dumps.at(0);
        const std::string root = "Canvas/LevelSelectionPanel/";
        const auto list = e2e::boxOf(d["objects"].at(root + "LevelList")), card = e2e::boxOf(d["objects"].at(root + "ListCard"));
        EXPECT_TRUE(inside(list, card));
        for (const char* top : {"Heading", "onClickBack", "TotalcashSelectionPill"})
            EXPECT_FALSE(overlap(card, e2e::boxOf(d["objects"].at(root + top)))) << "the list card covers " << top;
        for (int col = 0; col < 10; ++col) {
            const auto tile = e2e::boxOf(d["objects"].at(root + "LevelList/Content/levels" + std::to_string(col)));
            EXPECT_GE(tile[0], list[0]) << "column " << col;
            EXPECT_LE(tile[0] + tile[2], list[0] + list[2]) << "column " << col << " is cut off";
            if (col > 0) {
                const auto left = e2e::boxOf(d["objects"].at(root + "LevelList/Content/levels" + std::to_string(col - 1)));
                EXPECT_GE(tile[0] - (left[0] + left[2]), 10) << "columns " << col - 1 << " and " << col << " touch";
            }
        }
    }
}

// The main menu: everything on the screen; the game-mode and offer cards hold their
// contents and stay clear of the middle buttons and the bottom row.
TEST(HudLayout, MainMenuCardsFitFromFourThirdsToTwentyOneNinths) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        DataDir dir;
        auto r = run(dir, screenLine(s) + "load 1\nframes 2\ndump\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto& d = r.dumps.at(0);
        const Box screen{0, 0, d["canvas"][0], d["canvas"][1]};
        const std::string root = "Canvas/MenuPanel/";
        auto at = [&](const std::string& name) { return e2e::boxOf(d["objects"].at(root + name)); };
        for (auto& [path, e] : d["objects"].items()) {
            if (path.rfind(root, 0) != 0 || !e.contains("rect") || !e["active"].get<bool>()) continue;
            EXPECT_TRUE(inside(e2e::boxOf(e), screen)) << path << " leaves the screen";
        }
        struct Holds { const char* card; std::vector<const char*> parts; } cards[] = {
            {"ModeCard", {"ModeHeading", "modeselectFunt1", "modeselectFunt2"}},
            {"OfferCard", {"OfferCoin", "OfferText", "showWatchToVideoAd"}}};
        for (const Holds& h : cards) {
            for (const char* part : h.parts) EXPECT_TRUE(inside(at(part), at(h.card))) << part << " is off " << h.card;
            for (const char* other : {"OnclickPlay", "OnclickStore", "OnClickSetting", "OnClickPrivecyB", "OnClickMoreGames",
                                      "OnClickRateUs", "shareText", "ShowQuit", "totalcashMenuPill"})
                EXPECT_FALSE(overlap(at(h.card), at(other))) << h.card << " overlaps " << other;
        }
    }
}
