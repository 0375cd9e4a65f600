#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "engine/core/LogCapture.h"
#include "platform/Log.h"

namespace ts {

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::deque<LogCapture::Line> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const char* level = msg.level == spdlog::level::err ? "error"
                          : msg.level == spdlog::level::warn ? "warning"
                                                             : "info";
        lines.push_back({level, std::string(msg.payload.begin(), msg.payload.end())});
        if (lines.size() > LogCapture::kMaxLines) lines.pop_front();
    }
    void flush_() override {}
};

struct EngineLog {
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> echo = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;
    std::atomic<bool> on{true};
    EngineLog() {
        echo->set_level(spdlog::level::warn);
        echo->set_pattern("[%l] %v");
        logger = std::make_shared<spdlog::logger>("engine", spdlog::sinks_init_list{capture, echo});
        logger->set_level(spdlog::level::info);
    }
};

EngineLog& engineLog() {
    static EngineLog log;
    return log;
}

}  // namespace

namespace Log {
void info(std::string_view line) {
    if (enabled()) engineLog().logger->info("{}", line);
}
void warning(std::string_view line) {
    if (enabled()) engineLog().logger->warn("{}", line);
}
void error(std::string_view line) {
    if (enabled()) engineLog().logger->error("{}", line);
}
void setEnabled(bool on) {
    engineLog().on = on;
    engineLog().logger->set_level(on ? spdlog::level::info : spdlog::level::off);
}
bool enabled() { return engineLog().on; }
}  // namespace Log

namespace LogCapture {
std::vector<Line> take() {
    auto& sink = *engineLog().capture;
    // The sink's own mutex guards `lines`; flushing takes it, so swap under a flush-free lock.
    std::vector<Line> out;
    engineLog().logger->flush();
    out.assign(std::make_move_iterator(sink.lines.begin()), std::make_move_iterator(sink.lines.end()));
    sink.lines.clear();
    return out;
}
void setEchoLevel(int level) {
    static const spdlog::level::level_enum map[] = {spdlog::level::info, spdlog::level::warn,
                                                    spdlog::level::err, spdlog::level::off};
    engineLog().echo->set_level(map[level < 0 ? 0 : level > 3 ? 3 : level]);
}
}  // namespace LogCapture

}  // namespace ts
