/*
 * Answers the dependency check through the event clock and records events twice: in memory at
 * once, and as JSON lines through a background writer. Callers stamp the time and post a job; the
 * writer thread owns the stream from then on. A failed write comes back through an atomic flag,
 * which the next append or flush turns into a warning.
 */
#include "services/AnalyticsStandIn.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "platform/Log.h"

namespace ts::services {

namespace {
std::string wallClock(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    // time_t holds whole seconds, so the milliseconds within the second are taken separately:
    // 1234567 ms gives 567.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(ms));
    return buf;
}
}  // namespace

AnalyticsStandIn::AnalyticsStandIn(EventClock& clock, const StandInSettings& settings, std::filesystem::path file)
    : clock_(clock), settings_(settings), file_(std::move(file)) {
    if (file_.empty()) return;
    out_.open(file_, std::ios::app);
    fileOpen_ = bool(out_);
    if (!fileOpen_) Log::warning("analytics: cannot append to " + file_.string() + "; events are kept in memory only");
}

const char* AnalyticsStandIn::checkName(Check c) {
    switch (c) {
        case Check::Unknown: return "unknown";
        case Check::Available: return "available";
        case Check::Unavailable: return "unavailable";
    }
    return "unknown";
}

void AnalyticsStandIn::checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) {
    // Decided at the call and delivered after the latency, so changing the setting in between does
    // not alter this answer.
    DependencyStatus status = settings_.failAnalyticsDeps ? DependencyStatus::UnavailableMissing : DependencyStatus::Available;
    clock_.schedule(worker_, settings_.latency, [this, status, continuation = std::move(continuation)] {
        // Stored before the continuation runs, so a continuation that reads check() sees the
        // result.
        check_ = status == DependencyStatus::Available ? Check::Available : Check::Unavailable;
        if (continuation) continuation(status);
    });
}

void AnalyticsStandIn::setAnalyticsCollectionEnabled(bool on) {
    collection_ = on;
    append("collection", on ? "true" : "false", false);
}

void AnalyticsStandIn::logEvent(const std::string& name) {
    // Thrown before anything is recorded, so a failed event reaches neither received() nor the
    // file.
    if (settings_.failAnalyticsSend) throw std::runtime_error("analytics: the event could not be sent");
    {
        // The lock ends with this block because append() takes the same mutex, which is not
        // recursive.
        std::lock_guard<std::mutex> lock(m_);
        received_.push_back(name);
    }
    append("event", name, true);
}

std::vector<std::string> AnalyticsStandIn::received() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
}

AnalyticsStandIn::~AnalyticsStandIn() { flush(); }

void AnalyticsStandIn::flush() {
    // Drained first, so that a failure in the last waiting lines is known when the flag is read
    // below.
    writer_.drain();
    std::lock_guard<std::mutex> lock(m_);
    warnIfWriteFailed();
}

// The times are taken here; the line is made and written on the writer's thread.
void AnalyticsStandIn::append(const char* field, std::string value, bool quote) {
    const double gameTime = Runtime::exists() ? Runtime::current().time() : 0;
    const auto wall = std::chrono::system_clock::now();
    std::lock_guard<std::mutex> lock(m_);
    warnIfWriteFailed();
    if (!fileOpen_) return;
    writer_.post([this, field, value = std::move(value), quote, gameTime, wall] {
        if (!out_.is_open()) return;
        char t[32];
        std::snprintf(t, sizeof t, "%.3f", gameTime);
        // A collection change is written bare, as "collection":true, while an event name goes
        // through the JSON library for quotes and escapes, as "event":"won".
        out_ << "{\"wallClock\":\"" << wallClock(wall) << "\",\"gameTime\":" << t << ",\"" << field
             << "\":" << (quote ? nlohmann::json(value).dump() : value) << "}\n";
        out_.flush();
        if (!out_) {
            // With the stream closed, jobs still queued return at their first check instead of
            // writing after a failure.
            out_.close();
            writeFailed_ = true;
        }
    });
}

// A write that failed on the writer's thread is told on the caller's, once.
void AnalyticsStandIn::warnIfWriteFailed() {
    // The exchange reads and clears the flag in one step, so one failure gives one warning.
    // Callers hold m_, which guards fileOpen_.
    if (!writeFailed_.exchange(false)) return;
    fileOpen_ = false;
    Log::warning("analytics: writing " + file_.string() + " failed; events are kept in memory only");
}

}  // namespace ts::services
