/*
 * Sends every engine line through one logger to three sinks: a bounded buffer in memory, an echo
 * on stderr and a holder for the log file. The Log functions first turn a line into valid UTF-8,
 * then hand it to the logger. The LogCapture functions work on the sinks behind it: they empty the
 * buffer, open or close the file and set how much is echoed. All share the one EngineLog, built on
 * first use.
 */
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <deque>
#include <mutex>

#include "engine/core/LogCapture.h"
#include "platform/Log.h"

namespace ts {

namespace {

class CaptureSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Lines may be written on other threads: taken under the sink's own lock.
    std::vector<LogCapture::Line> take() {
        // The base class holds this same mutex while it calls sink_it_, so no line is added
        // between the move and the clear.
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<LogCapture::Line> out(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        lines.clear();
        return out;
    }

protected:
    std::deque<LogCapture::Line> lines;

    void sink_it_(const spdlog::details::log_msg& msg) override {
        // Levels other than error and warning are captured as "info".
        const char* level = msg.level == spdlog::level::err ? "error"
                          : msg.level == spdlog::level::warn ? "warning"
                                                             : "info";
        lines.push_back({level, std::string(msg.payload.begin(), msg.payload.end())});
        // When nobody takes the lines, the oldest go first and the buffer stays at kMaxLines.
        if (lines.size() > LogCapture::kMaxLines) lines.pop_front();
    }
    void flush_() override {}
};

struct EngineLog {
    std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> echo = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    // The log file, when one is open; its own lock lets a file come and go while others log.
    std::shared_ptr<spdlog::sinks::dist_sink_mt> files = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;
    std::atomic<bool> on{true};
    EngineLog() {
        // Info lines stay off stderr until setEchoLevel lowers this; the other two sinks still get
        // them.
        echo->set_level(spdlog::level::warn);
        echo->set_pattern("[%l] %v");
        logger = std::make_shared<spdlog::logger>("engine", spdlog::sinks_init_list{capture, echo, files});
        logger->set_level(spdlog::level::info);
    }
};

EngineLog& engineLog() {
    static EngineLog log;
    return log;
}

// Length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    // The lead byte gives the length: 0xC3 starts two bytes, 0xE2 three, 0xF0 four. Continuation
    // bytes, 0xC0, 0xC1 and anything above 0xF4 cannot start a character and give 0.
    size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
    // A character cut off by the end of the line counts as malformed, which also keeps the reads
    // below in bounds.
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xc0) != 0x80) return 0;
    // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && b(i + 1) < 0xa0) || (c == 0xed && b(i + 1) > 0x9f) || (c == 0xf0 && b(i + 1) < 0x90) ||
        (c == 0xf4 && b(i + 1) > 0x8f))
        return 0;
    return n;
}

// Every log line is valid UTF-8: a byte that is not part of a character is written "\xNN".
std::string_view printable(std::string_view line, std::string& scratch) {
    size_t i = 0;
    while (i < line.size()) {
        size_t n = utf8Length(line, i);
        if (n == 0) break;
        i += n;
    }
    if (i == line.size()) return line;
    scratch.assign(line.substr(0, i));
    while (i < line.size()) {
        if (size_t n = utf8Length(line, i)) {
            scratch.append(line.substr(i, n));
            i += n;
        } else {
            // Backslash, x, two hex digits and the closing null.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(line[i]));
            scratch += hex;
            ++i;
        }
    }
    return scratch;
}

}  // namespace

namespace Log {
void info(std::string_view line) {
    std::string scratch;
    // The line goes in as an argument, not as the format, so braces in it are printed as they are.
    if (enabled()) engineLog().logger->info("{}", printable(line, scratch));
}
void warning(std::string_view line) {
    std::string scratch;
    if (enabled()) engineLog().logger->warn("{}", printable(line, scratch));
}
void error(std::string_view line) {
    std::string scratch;
    if (enabled()) engineLog().logger->error("{}", printable(line, scratch));
}
void inputWarning(std::string_view line) {
    // With the log off the message still reaches stderr, written directly in the echo's "[level]
    // text" form.
    if (enabled()) return warning(line);
    std::string scratch;
    std::string_view p = printable(line, scratch);
    // The view need not end in a null, hence the explicit length.
    std::fprintf(stderr, "[warning] %.*s\n", int(p.size()), p.data());
}
void inputError(std::string_view line) {
    if (enabled()) return error(line);
    std::string scratch;
    std::string_view p = printable(line, scratch);
    std::fprintf(stderr, "[error] %.*s\n", int(p.size()), p.data());
}
void setEnabled(bool on) {
    engineLog().on = on;
    // The logger's own level follows the flag, so it drops lines by itself as well.
    engineLog().logger->set_level(on ? spdlog::level::info : spdlog::level::off);
}
bool enabled() { return engineLog().on; }
}  // namespace Log

namespace LogCapture {
bool openLogFile(const std::filesystem::path& file, std::string& error) {
    // The old file goes first, so at most one is attached, and none after a failure.
    closeLogFile();
    try {
        std::error_code ec;
        // An error here is not reported; if the folder is unusable, opening the file throws and
        // the catch below returns the reason.
        std::filesystem::create_directories(file.parent_path(), ec);
        // The sink counts only the rotated files besides the current one, so kLogFiles - 1 makes
        // kLogFiles in all.
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file.string(), kLogFileBytes, kLogFiles - 1,
                                                                           /*rotate_on_open=*/true);
        sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        sink->set_level(spdlog::level::info);
        engineLog().files->add_sink(sink);
        engineLog().logger->flush_on(spdlog::level::info);  // a killed run keeps its last lines
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}
void closeLogFile() {
    // Flushed while the file's sink is still attached; after that, no level triggers a flush until
    // a file is opened again.
    engineLog().logger->flush();
    engineLog().logger->flush_on(spdlog::level::off);
    engineLog().files->set_sinks({});
}
std::vector<Line> take() {
    return engineLog().capture->take();
}
void setEchoLevel(int level) {
    static const spdlog::level::level_enum map[] = {spdlog::level::info, spdlog::level::warn,
                                                    spdlog::level::err, spdlog::level::off};
    // Out-of-range values are clamped: -5 echoes from info up, 9 turns the echo off.
    engineLog().echo->set_level(map[level < 0 ? 0 : level > 3 ? 3 : level]);
}
}  // namespace LogCapture

}  // namespace ts
