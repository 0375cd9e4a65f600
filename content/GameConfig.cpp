/*
 * Reads the game's configuration file on first demand and keeps one parsed copy for later callers.
 * An override path, when set, replaces the default location, and setting it discards the copy so
 * the next request reads again.
 */
#include "content/GameConfig.h"

#include <memory>
#include <stdexcept>

#include "platform/FileSystem.h"

namespace ts::content {

GameConfig loadGameConfig(const std::filesystem::path& file) {
    std::string text, why;
    if (!fileSystem().readFile(file, text, why))
        throw std::runtime_error(file.string() + ": cannot open the configuration file (" + why + ")");
    return parseGameConfig(text, file.string());
}

namespace {
// Function-local statics are built on first call, so use during static initialisation elsewhere
// still finds them constructed.
std::filesystem::path& overridePath() {
    static std::filesystem::path p;
    return p;
}
std::unique_ptr<GameConfig>& cached() {
    static std::unique_ptr<GameConfig> c;
    return c;
}
}  // namespace

std::filesystem::path gameConfigPath() {
    if (!overridePath().empty()) return overridePath();
    return contentFolder() / "config" / "game.json";
}

// References obtained earlier from gameConfig() dangle after this; fetch them again. An empty path
// restores the default.
void setGameConfigPath(std::filesystem::path file) {
    overridePath() = std::move(file);
    cached().reset();
}

const GameConfig& gameConfig() {
    // If loading throws, nothing is cached and the next call tries again.
    if (!cached()) cached() = std::make_unique<GameConfig>(loadGameConfig(gameConfigPath()));
    return *cached();
}

}  // namespace ts::content

#include "ads/AllAdsSettings.h"

namespace ts::content {

void configureAds(AllAdsSettings& ads, const GameConfig& cfg) {
    ads.BannerAdUnitId = cfg.ads.BannerAdUnitId;
    ads.RectBannerAdUnitId = cfg.ads.RectBannerAdUnitId;
    ads.rewardedAdUnitId = cfg.ads.rewardedAdUnitId;
    ads.interstitialAdUnitId = cfg.ads.interstitialAdUnitId;
    ads.secondaryGameId = cfg.ads.secondaryGameId;
    ads.VIDEO_PLACEMENT = cfg.ads.VIDEO_PLACEMENT;
    ads.REWARDED_VIDEO_PLACEMENT = cfg.ads.REWARDED_VIDEO_PLACEMENT;
}

}  // namespace ts::content
