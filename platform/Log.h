#pragma once
// The engine log: plain lines at three levels, one global on/off switch.
#include <string_view>

namespace ts::Log {

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);

// Switches every engine log line off (or on again) for the whole process.
void setEnabled(bool on);
bool enabled();

}  // namespace ts::Log
