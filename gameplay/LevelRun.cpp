/*
 * Turns a run's clock into a stored best and a shown text. A win is compared with what the store
 * holds, and only the improved part is written. The text is built from the same whole tenths that
 * callers compare to see whether it has changed.
 */
#include "gameplay/LevelRun.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "gameplay/PrefKeys.h"
#include "platform/Prefs.h"

int32_t LevelRun::timeMs() const {
    const double ms = std::round(time * 1000);
    // Written as a negation so that a NaN time gives 0 too.
    if (!(ms > 0)) return 0;
    if (ms >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(ms);
}

namespace bests {

std::optional<LevelBest> read(int level) {
    LevelBest b;
    const int32_t t = ts::Prefs::getInt(prefkeys::bestTime(level));
    const int32_t s = ts::Prefs::getInt(prefkeys::bestStars(level));
    if (t > 0) b.timeMs = t;
    if (s >= 1 && s <= 3) b.stars = s;
    if (b.timeMs == 0 && b.stars == 0) return std::nullopt;
    return b;
}

bool record(int level, int32_t timeMs, int stars, LevelBest* after) {
    const LevelBest before = read(level).value_or(LevelBest{});
    // Against a stored 41000 ms with 3 stars, a win of 39500 ms with 2 stars replaces only the
    // time, so a best can combine two runs.
    const bool faster = timeMs > 0 && (before.timeMs == 0 || timeMs < before.timeMs);
    const bool higher = stars >= 1 && stars <= 3 && stars > before.stars;
    LevelBest now = before;
    if (faster) now.timeMs = timeMs;
    if (higher) now.stars = stars;
    if (faster || higher)
        ts::Prefs::transaction([&] {
            if (faster) ts::Prefs::setInt(prefkeys::bestTime(level), now.timeMs);
            if (higher) ts::Prefs::setInt(prefkeys::bestStars(level), now.stars);
        });
    if (after) *after = now;
    return faster || higher;
}

}  // namespace bests

long runTimeTenths(double seconds) {
    if (!(seconds > 0)) seconds = 0;
    // The small addition makes up for rounding: 0.1 added ten times falls just short of 1 and
    // would show as 0.9.
    return long(std::floor(seconds * 10 + 1e-6));
}

std::string formatRunTime(double seconds) {
    // "M:SS.t", written by hand: the clock on the screen makes it ten times a second.
    const long tenths = runTimeTenths(seconds);
    char buf[32];
    // 1243 tenths give 2 minutes, 4 seconds and 3 tenths, "2:04.3".
    char* at = std::to_chars(buf, buf + 24, tenths / 600).ptr;
    const long secs = (tenths / 10) % 60;
    *at++ = ':';
    *at++ = char('0' + secs / 10);
    *at++ = char('0' + secs % 10);
    *at++ = '.';
    *at++ = char('0' + tenths % 10);
    return std::string(buf, at);
}
