#pragma once
// The analytics service's stand-in. Its dependency check completes on its own thread
// after the latency; what it receives it keeps in order and appends, one JSON line
// each with wall-clock and game time, to a file that grows across runs (a tester
// reads it after a run). The lines are made and written on a writer thread, in the
// order of the calls, with the times of the calls; every line is on disk once the
// stand-in is gone. Thread-safe: the check's continuation may call it back.
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/BackgroundWriter.h"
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
    ~AnalyticsStandIn() override;

    void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) override;
    const AnalyticsApp& defaultApp() override { return app_; }
    void setAnalyticsCollectionEnabled(bool on) override;
    void logEvent(const std::string& name) override;

    Check check() const { return check_; }
    static const char* checkName(Check c);
    bool collection() const { return collection_; }
    std::vector<std::string> received() const;
    std::thread::id threadId() const { return worker_.id(); }

    // Returns once every line asked for so far is written.
    void flush();

private:
    // jsonValue: the value as JSON, or a text to quote when `quote` is set.
    void append(const char* field, std::string value, bool quote);
    void warnIfWriteFailed();

    EventClock& clock_;
    const StandInSettings& settings_;
    AnalyticsApp app_{"[DEFAULT]"};
    std::atomic<Check> check_{Check::Unknown};
    std::atomic<bool> collection_{false};
    mutable std::mutex m_;
    std::vector<std::string> received_;
    std::filesystem::path file_;
    bool fileOpen_ = false;                // false once a write failed
    std::atomic<bool> writeFailed_{false};  // set by the writer, reported by the next call
    std::ofstream out_;                    // the writer's
    BackgroundWriter writer_;              // goes before the stream, writing what waits
    EventClock::Worker worker_;  // last: it goes first
};

}  // namespace ts::services
