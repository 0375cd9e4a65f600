/*
 * Turns fault lists into switches and back, and decides which ad loads succeed. One table ties
 * each fault's name to its flag, and parsing, printing and the error texts all walk it, so a new
 * fault needs one new row.
 */
#include "services/StandInSettings.h"

#include <cmath>
#include <utility>
#include <vector>

namespace ts::services {

namespace {
struct Fault {
    const char* name;
    bool StandInSettings::*flag;
};
constexpr Fault kFaults[] = {
    {"show", &StandInSettings::failShow},
    {"init-throws", &StandInSettings::initThrows},
    {"secondary-init", &StandInSettings::failSecondaryInit},
    {"analytics-deps", &StandInSettings::failAnalyticsDeps},
    {"analytics-send", &StandInSettings::failAnalyticsSend},
};
}  // namespace

// Works in two passes: names are looked up and collected first, and flags change only once the
// whole list has proved good. The new list replaces the old one, so "show" after "init-throws"
// leaves only failShow set.
std::optional<std::string> StandInSettings::setFaults(std::string_view list) {
    std::vector<bool StandInSettings::*> on;
    // "none" starts past the end, so the loop is skipped and the flags are just cleared. The
    // loop's <= lets an empty last entry be seen: "show," has its comma at 4, continues at 5, the
    // list's size, and is refused.
    size_t start = list == "none" ? list.size() + 1 : 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string_view what = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const Fault* found = nullptr;
        for (const Fault& f : kFaults)
            if (what == f.name) found = &f;
        if (!found) {
            std::string known;
            for (const Fault& f : kFaults) known += std::string(known.empty() ? "" : ", ") + f.name;
            return what.empty() ? "an empty entry in the fault list (known: " + known + ")"
                                : "unknown fault '" + std::string(what) + "' (known: " + known + ")";
        }
        on.push_back(found->flag);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    for (const Fault& f : kFaults) this->*f.flag = false;
    for (auto flag : on) this->*flag = true;
    return std::nullopt;
}

std::string StandInSettings::faults() const {
    std::string out;
    for (const Fault& f : kFaults)
        if (this->*f.flag) out += std::string(out.empty() ? "" : ",") + f.name;
    return out;
}

bool loadSucceeds(double fill, unsigned long n) {
    if (fill >= 1) return true;
    // A fill of 0 or less never succeeds and one of 1 or more always does; the formula handles the
    // shares between.
    if (fill <= 0) return false;
    // Load n succeeds when it completes another whole success: ceil((n+1)F) > ceil(nF).
    return std::ceil(double(n + 1) * fill - 1e-9) > std::ceil(double(n) * fill - 1e-9);
}

}  // namespace ts::services
