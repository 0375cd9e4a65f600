#include "services/AnalyticsStandIn.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "platform/Log.h"

namespace ts::services {

namespace {
std::string wallClock() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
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
    if (!out_) Log::warning("analytics: cannot append to " + file_.string() + "; events are kept in memory only");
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
    DependencyStatus status = settings_.failAnalyticsDeps ? DependencyStatus::UnavailableMissing : DependencyStatus::Available;
    clock_.schedule(worker_, settings_.latency, [this, status, continuation = std::move(continuation)] {
        check_ = status == DependencyStatus::Available ? Check::Available : Check::Unavailable;
        if (continuation) continuation(status);
    });
}

void AnalyticsStandIn::setAnalyticsCollectionEnabled(bool on) {
    collection_ = on;
    append("collection", on ? "true" : "false");
}

void AnalyticsStandIn::logEvent(const std::string& name) {
    if (settings_.failAnalyticsSend) throw std::runtime_error("analytics: the event could not be sent");
    {
        std::lock_guard<std::mutex> lock(m_);
        received_.push_back(name);
    }
    append("event", nlohmann::json(name).dump());
}

std::vector<std::string> AnalyticsStandIn::received() const {
    std::lock_guard<std::mutex> lock(m_);
    return received_;
}

void AnalyticsStandIn::append(const std::string& field, const std::string& jsonValue) {
    double gameTime = Runtime::exists() ? Runtime::current().time() : 0;
    std::lock_guard<std::mutex> lock(m_);
    if (!out_.is_open()) return;
    char t[32];
    std::snprintf(t, sizeof t, "%.3f", gameTime);
    out_ << "{\"wallClock\":\"" << wallClock() << "\",\"gameTime\":" << t << ",\"" << field << "\":" << jsonValue
         << "}\n";
    out_.flush();
    if (!out_) {
        out_.close();
        Log::warning("analytics: writing " + file_.string() + " failed; events are kept in memory only");
    }
}

}  // namespace ts::services
