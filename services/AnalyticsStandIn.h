#pragma once
// The analytics service's stand-in. Its dependency check completes on its own thread
// after the latency; what it receives it keeps in order and appends, one JSON line
// each with wall-clock and game time, to a file that grows across runs (a tester
// reads it after a run). Thread-safe: the check's continuation may call it back.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AnalyticsService.h"
#include "services/EventClock.h"
#include "services/StandInSettings.h"

namespace ts::services {

class AnalyticsStandIn : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    enum class Check { Unknown, Available, Unavailable };

    // An empty file path keeps nothing on disk. A file that cannot be opened is reported
    // once (warning) and the service works on without it.
    AnalyticsStandIn(EventClock& clock, const StandInSettings& settings, std::filesystem::path file);

    void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) override;
    const AnalyticsApp& defaultApp() override { return app_; }
    void setAnalyticsCollectionEnabled(bool on) override;
    void logEvent(const std::string& name) override;

    Check check() const { return check_; }
    static const char* checkName(Check c);
    bool collection() const { return collection_; }
    std::vector<std::string> received() const;
    std::thread::id threadId() const { return worker_.id(); }

private:
    void append(const std::string& field, const std::string& jsonValue);

    EventClock& clock_;
    const StandInSettings& settings_;
    AnalyticsApp app_{"[DEFAULT]"};
    std::atomic<Check> check_{Check::Unknown};
    std::atomic<bool> collection_{false};
    mutable std::mutex m_;
    std::vector<std::string> received_;
    std::filesystem::path file_;
    std::ofstream out_;
    EventClock::Worker worker_;  // last: it goes first
};

}  // namespace ts::services
