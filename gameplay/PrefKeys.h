#pragma once
// The keys of the saved game in the preference store. Saved games on players' devices
// hold these exact texts: a key renamed here is a player's progress lost.
#include <string>
#include <string_view>

namespace prefkeys {

inline constexpr std::string_view kTotalCash = "TotalCash";            // the cash balance
inline constexpr std::string_view kLevel = "level";                    // the last level won
inline constexpr std::string_view kAddLevel = "Addlevel";              // the level progress counts from
inline constexpr std::string_view kSelectedPlayer = "SelectedPlayer";  // the vehicle driven
inline constexpr std::string_view kPlayerLockPrefix = "PlayerLock";    // + vehicle index: 1 once bought
inline constexpr std::string_view kSound = "sound";                    // 0 on, 1 off
inline constexpr std::string_view kPrivacy = "privacy";                // 1 once the policy is accepted
inline constexpr std::string_view kIsLevelSelection = "isLevelSelection";  // 1: the menu opens on the levels
inline constexpr std::string_view kReward = "Reward";                  // what the rewarded video being shown pays
inline constexpr std::string_view kDailyReward = "DailyReward";        // "false" once the daily reward is taken
inline constexpr std::string_view kRectSet = "rectset";                // 1 once the boot scene starts loading
inline constexpr std::string_view kMode = "mode";                      // the game mode (logged only)
inline constexpr std::string_view kBestTimePrefix = "bestTime";        // + level: fastest win, whole ms
inline constexpr std::string_view kBestStarsPrefix = "bestStars";      // + level: best parking rating, 1..3
inline constexpr std::string_view kEffectsVolume = "effectsVolume";    // 0..100, absent 100: crashes, cash, clicks
inline constexpr std::string_view kEngineVolume = "engineVolume";      // 0..100, absent 100: the engine's hum
inline constexpr std::string_view kSteerSensitivity = "steerSensitivity";  // 50..200 percent, absent 100
inline constexpr std::string_view kTiltNeutral = "tiltNeutral";      // hundredths of a degree of roll, absent 0
inline constexpr std::string_view kGhostCar = "ghostCar";              // 0: no ghost of the best run; absent or 1: shown

// The lock key of vehicle `index`: "PlayerLock0", "PlayerLock1", ...
inline std::string playerLock(int index) { return std::string(kPlayerLockPrefix) + std::to_string(index); }

// The best-run keys of level `level`: "bestTime7", "bestStars7".
inline std::string bestTime(int level) { return std::string(kBestTimePrefix) + std::to_string(level); }
inline std::string bestStars(int level) { return std::string(kBestStarsPrefix) + std::to_string(level); }

}  // namespace prefkeys
