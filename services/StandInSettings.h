#pragma once
// How the stand-in ad networks and analytics service behave: set from the command line
// (--ad-fill, --ad-latency, --ad-length, --ad-fail) and from scripts (device ad-...).
// Read on the main thread when a request is made, so a change counts from the next
// request on.
#include <optional>
#include <string>
#include <string_view>

namespace ts::services {

struct StandInSettings {
    double fill = 1;        // share of loads that succeed, 0..1, by a fixed sequence
    double latency = 0.5;   // seconds before a load or show reports
    double length = 5;      // seconds an interstitial shows before it closes by itself
    bool autoClose = false; // interstitials close by themselves (headless runs)
    double videoLength = 15;   // a rewarded video's length D
    double closeCountdown = 5; // seconds before its close control appears, C < D
    // Faults (--ad-fail).
    bool failShow = false;         // show: every show fails
    bool initThrows = false;       // init-throws: the primary network's start throws
    bool failSecondaryInit = false;  // secondary-init: the second network does not start
    bool failAnalyticsDeps = false;  // analytics-deps: the dependency check fails
    bool failAnalyticsSend = false;  // analytics-send: sending an event throws

    static constexpr double kMaxLatency = 60, kMaxLength = 600;
    // Applies a comma-separated fault list ("show,init-throws", or "none"); on a bad entry returns
    // the reason and changes nothing.
    std::optional<std::string> setFaults(std::string_view list);
    // The fault list as --ad-fail takes it ("" when none).
    std::string faults() const;
};

// Whether load number `n` (from 0) of a stand-in succeeds at fill share `fill`: the
// successes are spread evenly, the first load succeeding whenever fill > 0.
bool loadSucceeds(double fill, unsigned long n);

}  // namespace ts::services
