#pragma once
// How the live level is going: the timer since the loading cover lifted, the parking
// rating taken when the end point stopped the car, why a level was lost, and the level's
// best run. The saved bests live under keys of their own and never touch progress or cash.
#include <cstdint>
#include <optional>
#include <string>

struct LevelBest {
    int32_t timeMs = 0;  // fastest win, whole milliseconds; 0: none yet
    int stars = 0;       // best rating, 1..3; 0: none yet
};

struct LevelRun {
    enum class Lost { No, Crashes, Zone };

    double time = 0;       // seconds of game time the level has been driven
    bool timing = false;   // the clock runs: the cover has lifted and nothing is decided
    bool decided = false;  // won or lost; the clock is stopped for good
    int rating = 0;        // 0 until rated, then 1..3
    int crashesUsed = 0;
    Lost lost = Lost::No;
    bool newBest = false;  // this win improved the stored best time or rating
    std::optional<LevelBest> best;  // the stored best of the level, if any

    // Starts the clock (once the loading cover lifts); does nothing after the outcome.
    void startClock() { timing = !decided; }
    void advance(double dt) {
        if (timing && dt > 0) time += dt;
    }
    void decide() {
        timing = false;
        decided = true;
    }
    int32_t timeMs() const;
};

namespace bests {

// The stored best of `level`, or nothing. Values a damaged store could hold (a time at
// or below 0, a rating outside 1..3) count as absent.
std::optional<LevelBest> read(int level);
// Stores a win of `timeMs` rated `stars` where it beats the stored best: the time when
// faster, the rating when higher, both in one transaction. Returns the best after it and
// whether anything improved.
bool record(int level, int32_t timeMs, int stars, LevelBest* after = nullptr);

}  // namespace bests

// "0:07.3", "12:04.0": minutes, seconds and tenths, for the HUD and the panels.
std::string formatRunTime(double seconds);
// The whole tenths of a second that formatRunTime shows.
long runTimeTenths(double seconds);
