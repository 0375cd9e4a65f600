#pragma once
// The game's configuration: vehicles of the store, store-page addresses, share
// texts and ad ids, read from content/config/game.json by the scene builders.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>


namespace ts::content {

// The four bars of a store card, 0..100 each (made from measured figures: VehicleCards.h).
struct VehicleAttributes {
    int speed = 0, acceleration = 0, handling = 0, braking = 0;
};

struct VehicleConfig {
    std::string name;
    int price = 0;
};

struct AdsConfig {
    std::string BannerAdUnitId, RectBannerAdUnitId, rewardedAdUnitId;
    std::vector<std::string> interstitialAdUnitId;  // at least two
    std::string secondaryGameId, VIDEO_PLACEMENT, REWARDED_VIDEO_PLACEMENT;
};

// The look of the world around a course.
enum class WorldSetting { CarPark, CityBlock, Harbour, Night };
constexpr int kWorldSettingCount = 4;
// Its name in game.json: "carpark", "cityblock", "harbour", "night".
const char* worldSettingName(WorldSetting s);

// Levels from..to (inclusive) are set in `setting`. Snow and forest on top of it are
// course data (CourseData::environment).
struct WorldRange {
    int from = 1, to = 100;
    WorldSetting setting = WorldSetting::CarPark;
};

struct GameConfig {
    std::vector<VehicleConfig> vehicles;  // store order
    std::vector<WorldRange> world;        // levels 1..100 in order, each level in one range
    // The range holding `level`; levels outside 1..100 (0: none chosen) count as level 1.
    const WorldRange& worldAt(int level) const;
    std::string moreGamesUrl, rateUsUrl;
    std::string shareSubject = "eg. subject", shareBody = "eg. body text";
    AdsConfig ads;
};

constexpr int kMaxPrice = 1000000000;

// Parses and checks a configuration text. Throws std::runtime_error
// "FILE:LINE: reason" for malformed or out-of-range content.
GameConfig parseGameConfig(std::string_view text, const std::string& fileName);
GameConfig loadGameConfig(const std::filesystem::path& file);

// The configuration the scenes use, loaded on first use from gameConfigPath().
const GameConfig& gameConfig();
std::filesystem::path gameConfigPath();
// Another file for the next gameConfig() (tools and tests); empty: the default.
void setGameConfigPath(std::filesystem::path file);

}  // namespace ts::content

class AllAdsSettings;

namespace ts::content {
// Gives the ads manager its ids from the configuration.
void configureAds(AllAdsSettings& ads, const GameConfig& cfg);
}  // namespace ts::content
