#pragma once
// Keeps the engine log lines written since the last take, for the state dump.
#include <deque>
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

}  // namespace ts::LogCapture
