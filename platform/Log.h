#pragma once
// The engine log: plain lines at three levels, one global on/off switch.
#include <string_view>

namespace ts::Log {

void info(std::string_view line);
void warning(std::string_view line);
void error(std::string_view line);

// Problems with input from outside the game (a damaged or unreadable store file): log
// lines like the two above, that reach standard error even while the log is off, as a
// release build switches it off.
void inputWarning(std::string_view line);
void inputError(std::string_view line);

// Switches every engine log line off (or on again) for the whole process.
void setEnabled(bool on);
bool enabled();

}  // namespace ts::Log
