#pragma once
// Keeps the engine log lines written since the last take, for the state dump, and
// writes them to a log file when one is open.
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace ts::LogCapture {

struct Line {
    std::string level;  // "info", "warning" or "error"
    std::string text;
};

constexpr size_t kMaxLines = 10000;
std::vector<Line> take();
// Echo to standard error from this level on: 0 info, 1 warning, 2 error, 3 none.
void setEchoLevel(int level);

// Writes every line from now on to `file` as well, with its time. Each opening starts a
// fresh file; the file before moves to NAME.1.log and so on, the oldest of kLogFiles
// dropped. A file reaching kLogFileBytes rotates the same way. False, with the reason,
// when the file cannot be opened (the log goes on without it).
constexpr size_t kLogFileBytes = 1 << 20;
constexpr size_t kLogFiles = 3;
bool openLogFile(const std::filesystem::path& file, std::string& error);
void closeLogFile();

}  // namespace ts::LogCapture
