/*
 * Builds the uninterrupted run that the crash tests compare their stores with. playScript gives
 * the game's commands, referenceRun plays them and keeps a snapshot of the store at each commit,
 * and ruleBreaks checks neighbouring snapshots against rules on cash, levels and ownership before
 * a test relies on them. describe prints a store for failure messages, and envNumber reads a
 * test's settings from the environment.
 */
#include "tests/savedgame/SavedGameHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/RunGame.h"
#include "content/GameConfig.h"
#include "engine/core/Runtime.h"

namespace ts::test {

// The text depends on rounds alone, so repeated runs can be compared. k % 8 sets the presses of
// Next: three in round 3, none in round 8.
std::string playScript(int rounds) {
    std::ostringstream s;
    s << "load 1\nframes 2\n";
    for (int k = 1; k <= rounds; ++k) {
        s << "load 1\nframes 2\n"
          << "call StoreManager.DailyReward\n"
          << "call StoreManager.RewardForWatchVideo\n"
          << "call StoreManager.RewardForWatchVideo2\n";
        // The k-th vehicle along, bought when the cash allows (or chosen when owned).
        for (int i = 0; i < k % 8; ++i) s << "call StoreManager.Next\n";
        s << "call StoreManager.Buy\n";
        // Every third round replays a level, which pays without new progress.
        const int level = k % 3 == 0 ? k / 3 : k;
        // Round 6 gives level 2, already played in round 2; round 7 gives level 7.
        s << "level " << level << "\nload 2\nframes 2\nwait 2.5\ncall GameManager.showlevelComplete\nframes 2\n";
    }
    return s.str();
}

Reference referenceRun(const std::filesystem::path& script, const std::filesystem::path& dataDir,
                       const std::function<std::unique_ptr<PreferenceStore>()>& makeStore) {
    Reference ref;
    // The empty state comes first, for a store cut off before its first commit; ruleBreaks
    // compares the first commit with it.
    ref.states.push_back({});
    RunOptions opt;
    opt.headless = true;
    opt.dataDir = dataDir;
    opt.script = script;
    opt.onSession = [&](Runtime& rt) {
        // Must come before rt.prefs(), so that onCommit is set on the replacement store.
        if (makeStore) rt.setPrefs(makeStore());
        PreferenceStore& store = rt.prefs();
        store.onCommit = [&ref, &store] { ref.states.push_back(store.values()); };
    };
    EXPECT_EQ(runGame(opt), 0);
    ref.known.insert(ref.states.begin(), ref.states.end());
    return ref;
}

std::string describe(const StoreValues& v) {
    std::ostringstream s;
    s << "{";
    for (auto& [k, x] : v) {
        s << " " << k << "=";
        if (auto* i = std::get_if<int32_t>(&x)) s << *i;
        else s << '"' << std::get<std::string>(x) << '"';
    }
    s << " }";
    return s.str();
}

namespace {

// A missing key and a value of another type both give fallback, so callers that must tell missing
// from 0 use count.
int32_t intOf(const StoreValues& v, const std::string& key, int32_t fallback = 0) {
    auto it = v.find(key);
    const int32_t* i = it == v.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return i ? *i : fallback;
}

}  // namespace

std::string ruleBreaks(const Reference& ref) {
    const auto& vehicles = content::gameConfig().vehicles;
    const std::set<int32_t> rewards = {200, 250, 300, 750};
    std::ostringstream out;
    for (size_t n = 1; n < ref.states.size(); ++n) {
        const StoreValues &a = ref.states[n - 1], &b = ref.states[n];
        auto fail = [&](const std::string& why) {
            out << "commit " << n << ": " << why << "\n  before " << describe(a) << "\n  after  " << describe(b) << "\n";
        };
        if (b.count("level") && intOf(b, "level") > 0 && intOf(b, "level") != intOf(b, "Addlevel"))
            fail("level and Addlevel differ");
        int32_t paid = 0;
        int bought = 0;
        for (size_t i = 1; i < vehicles.size(); ++i) {
            const std::string key = "PlayerLock" + std::to_string(i);
            if (intOf(a, key) == 0 && intOf(b, key) == 1) {
                paid += vehicles[i].price;
                ++bought;
            } else if (intOf(a, key) == 1 && intOf(b, key) != 1) {
                fail(key + " lost");
            }
        }
        // Stands before the TotalCash check below, so a mark made with no cash at all is caught
        // too: 0 - 0 is not 200.
        if (!a.count("DailyReward") && b.count("DailyReward") &&
            intOf(b, "TotalCash") - intOf(a, "TotalCash") != 200)
            fail("the daily reward was marked without its 200");
        if (!b.count("TotalCash")) continue;
        const int32_t delta = intOf(b, "TotalCash") - intOf(a, "TotalCash");
        if (!a.count("TotalCash")) {
            if (intOf(b, "TotalCash") != 100) fail("the first cash is not 100");
        } else if (bought > 0) {
            // A vehicle priced 500 must take cash from 700 to 200 in its commit; a reward of 200
            // in the same commit would give -300 and be reported.
            if (bought > 1 || delta != -paid) fail("a vehicle was owned without its price taken off in the same commit");
        } else if (delta != 0 && !rewards.count(delta)) {
            fail("cash changed by " + std::to_string(delta) + ", which is no reward the game pays");
        }
    }
    return out.str();
}

// Unset, empty or partly numeric text gives fallback: 250 is read as a number, 12x is not.
long envNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    return end && *end == '\0' ? n : fallback;
}

}  // namespace ts::test
