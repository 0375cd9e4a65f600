#pragma once
// What the kill and power-loss harnesses share: the play script, the reference run that
// lists every state the saved game passes through, and the rules every state keeps.
//
// The reference run plays the script in this process through the same entry point as the
// program (runGame) and notes the store's values after each commit, starting from no
// store at all. An interrupted run is sound when the store it leaves, reopened, equals one
// of those states and was not set aside. The rules are checked on the reference itself,
// commit by commit:
//   - "level" equals "Addlevel" whenever the level has been won once (both land together);
//   - a vehicle becomes owned ("PlayerLock" i turns 1) only in the commit that takes its
//     price off "TotalCash", and a commit that takes cash off owns a vehicle;
//   - every other change of "TotalCash" is a reward the game pays (250 a win or a pick-up,
//     500 more for new progress, 200, 300 and 200 from the store), or its first 100;
//   - "DailyReward" appears only in the commit that pays its 200;
//   so that cash = 100 + rewards - prices of the vehicles owned, at every state.
#include <filesystem>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/store/PreferenceStore.h"

namespace ts::test {

using StoreValues = std::map<std::string, PrefValue, std::less<>>;

// A script of `rounds` rounds: the store's credits and daily reward, a purchase, and a
// level won. No dump: the harness reads the store itself.
std::string playScript(int rounds);

struct Reference {
    std::vector<StoreValues> states;  // states[0] is the empty store
    std::set<StoreValues> known;
    bool contains(const StoreValues& v) const { return known.count(v) > 0; }
};

// Plays `script` (a file) headless with data folder `dataDir`, in this process. With
// `makeStore`, the run uses the store it makes instead of the data folder's.
Reference referenceRun(const std::filesystem::path& script, const std::filesystem::path& dataDir,
                       const std::function<std::unique_ptr<PreferenceStore>()>& makeStore = {});

// Empty when the reference keeps the rules above, else what broke them and where.
std::string ruleBreaks(const Reference& ref);

// A short text of the values, for failure messages.
std::string describe(const StoreValues& v);

// The first line of a number from the environment, or `fallback`.
long envNumber(const char* name, long fallback);

}  // namespace ts::test
