// The game configuration file: the shipped file and malformed ones.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "content/GameConfig.h"
#include "vehicle/VehicleProfile.h"

namespace {

using ts::content::parseGameConfig;

// Checks the game configuration both as shipped and as damaged text. The malformed cases start
// from the shipped file's text, change one place in it and parse the result in memory, so the file
// on disk is not touched. Each expects an exception whose message opens with the file name and the
// line of the damage and also gives the reason. The edits search for exact spellings, spaces
// included, so reformatting the shipped file can break these tests without any change to the
// parser.
std::string shipped() {
    std::ifstream in(ts::content::gameConfigPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Changes the first occurrence only, in its own copy, so the caller's base text can serve the next
// case. When `from` is missing it records a failure and returns the text unchanged instead of
// stopping the test.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Lines count from 1: with three newlines before the first occurrence of `what`, the result is 4.
// `what` must occur in the text, and its first occurrence must be on the line meant.
int lineOf(const std::string& text, const std::string& what) {
    auto at = text.find(what);
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
}

TEST(GameConfig, ShippedFileFollowsTheStoreRules) {
    const auto& cfg = ts::content::gameConfig();
    // Stops the test on a wrong count, because the next checks index into the list.
    ASSERT_EQ(int(cfg.vehicles.size()), ts::vehicle::kVehicleCount);
    EXPECT_EQ(cfg.vehicles[0].price, 0);
    // Strictly rising: two vehicles at the same price fail too.
    for (size_t i = 1; i < cfg.vehicles.size(); ++i) EXPECT_GT(cfg.vehicles[i].price, cfg.vehicles[i - 1].price);
    // A search backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(cfg.moreGamesUrl.rfind("https://", 0), 0u);
    EXPECT_EQ(cfg.rateUsUrl.rfind("https://", 0), 0u);
    EXPECT_GE(cfg.ads.interstitialAdUnitId.size(), 2u);
}

TEST(GameConfig, WorldTableGivesEveryLevelOneSetting) {
    using ts::content::WorldSetting;
    const auto& cfg = ts::content::gameConfig();
    struct Case { int level; WorldSetting setting; };
    // The levels sit on both sides of the range borders, such as 20 and 21 or 70 and 71. Levels 0
    // and 101 lie outside the table's 1 to 100 and give the car park.
    const Case cases[] = {{0, WorldSetting::CarPark},    {1, WorldSetting::CarPark},   {20, WorldSetting::CarPark},
                          {21, WorldSetting::CityBlock}, {41, WorldSetting::Harbour},  {70, WorldSetting::Harbour},
                          {71, WorldSetting::Night},     {100, WorldSetting::Night},   {101, WorldSetting::CarPark}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(cfg.worldAt(c.level).setting, c.setting);
    }
}

TEST(GameConfig, ShareTextsDefaultWhenUnset) {
    std::string text = shipped();
    auto from = text.find("\"share\"");
    auto to = text.find("\"ads\"");
    ASSERT_NE(from, std::string::npos);
    // Cuts from the share key up to the ads key, which takes the comma between them along and
    // leaves valid JSON. This needs share to stand before ads in the file.
    text.erase(from, to - from);
    auto cfg = parseGameConfig(text, "game.json");
    EXPECT_EQ(cfg.shareSubject, "eg. subject");
    EXPECT_EQ(cfg.shareBody, "eg. body text");
}

TEST(GameConfig, MalformedFilesNameTheFileLineAndReason) {
    const std::string base = shipped();
    struct Case {
        const char* name;
        std::string text;
        std::string marker;  // the line expected in the message contains this
        const char* reason;  // part of the message
    };
    // A price of 400 in place of 1000 falls below the 500 of an earlier vehicle. Starting a range
    // at 22 leaves level 21 uncovered, and starting one at 40 covers that level twice. The hundred
    // thousand braces are never closed, so the depth limit has to be reported ahead of any syntax
    // error. Where an edit removes text, the marker is the key of the entry that lost it.
    const Case cases[] = {
        {"syntax error", replaced(base, "\"price\": 1000}", "\"price\": 1000,}"), "\"price\": 1000,}", "syntax error"},
        {"prices must rise", replaced(base, "\"price\": 1000}", "\"price\": 400}"), "\"price\": 400}",
         "prices must rise"},
        {"vehicle 0 is free", replaced(base, "\"price\": 0}", "\"price\": 5}"), "\"price\": 5}", "price must be 0"},
        {"negative price", replaced(base, "\"price\": 500}", "\"price\": -500}"), "\"price\": -500}",
         "whole number from 0"},
        {"fractional price", replaced(base, "\"price\": 500}", "\"price\": 499.5}"), "\"price\": 499.5}",
         "whole number"},
        {"vehicle attributes are measured, not set", replaced(base, "\"price\": 500", "\"price\": 500, \"attributes\": {}"),
         "\"attributes\"", "unknown entry"},
        {"not a web address", replaced(base, "\"moreGames\": \"https://", "\"moreGames\": \"file:///"),
         "\"moreGames\"", "http or https"},
        {"unknown entry", replaced(base, "\"rateUs\":", "\"rateus\":"), "\"rateus\"", "unknown entry"},
        {"unknown vehicle field", replaced(base, "\"Limousine\",", "\"Limousine\", \"gone\": true,"), "\"gone\"",
         "unknown entry"},
        {"one interstitial id", replaced(base, "\"tightspot-interstitial-01\", ", ""), "\"interstitialAdUnitId\"",
         "at least two"},
        {"empty id", replaced(base, "\"video\"", "\"\""), "\"VIDEO_PLACEMENT\"", "must not be empty"},
        {"number out of range", replaced(base, "\"price\": 1000}", "\"price\": 1e999}"), "\"price\": 1e999}",
         "number overflow"},
        {"negative number out of range", replaced(base, "\"price\": 500", "\"price\": -1e999"), "\"price\": -1e999",
         "number overflow"},
        {"nested one level too deep", replaced(base, "\"price\": 1000}", "\"price\": " + std::string(65, '[') + std::string(65, ']') + "}"),
         "\"price\": [[[", "nested deeper than 64 levels"},
        {"world range with a gap", replaced(base, "[21, 40]", "[22, 40]"), "[22, 40]", "must start at level 21"},
        {"world range overlapping", replaced(base, "[41, 70]", "[40, 70]"), "[40, 70]", "must start at level 41"},
        {"world range backwards", replaced(base, "[21, 40]", "[21, 19]"), "[21, 19]", "must end at a level from 21"},
        {"world level out of range", replaced(base, "[71, 100]", "[71, 1e3]"), "[71, 1e3]", "two levels from 1 to 100"},
        {"world short of level 100", replaced(base, "[71, 100]", "[71, 99]"), "[71, 99]", "must reach level 100"},
        {"unknown setting", replaced(base, "\"harbour\"", "\"harbor\""), "\"harbor\"", "must be \"carpark\""},
        {"dressing in the world table", replaced(base, "\"setting\": \"harbour\"", "\"setting\": \"harbour\", \"EName\": \"Snow\""),
         "\"EName\"", "snow and forest are the courses' own"},
        {"nested a hundred thousand levels deep", replaced(base, "\"price\": 1000}", "\"price\": " + std::string(100000, '{')),
         "\"price\": {{{", "nested deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            parseGameConfig(c.text, "content/config/game.json");
            // Reached only when the parser threw nothing; the loop still goes on to the remaining
            // cases.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            std::string want = "content/config/game.json:" + std::to_string(lineOf(c.text, c.marker)) + ": ";
            EXPECT_EQ(std::string(e.what()).rfind(want, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(GameConfig, WrongVehicleCountAndUnreadableFile) {
    // Valid JSON with an empty vehicle list must still be refused.
    EXPECT_THROW(parseGameConfig(R"({"vehicles": []})", "x.json"), std::runtime_error);
    try {
        ts::content::loadGameConfig("/nonexistent/game.json");
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        // With no text read there is no line to name, so the reason follows the path directly.
        EXPECT_EQ(std::string(e.what()).rfind("/nonexistent/game.json: ", 0), 0u) << e.what();
    }
}

}  // namespace
