/*
 * Runs a parsed script line by line, handing control back whenever a command asks for frames.
 * runLines() finds each line's handler in the command table and checks the word count before
 * calling it; handlers may add to the frame or second counters. The caller reports frames through
 * frameDone() and calls runLines() again once waiting() is false.
 */
#include "app/ScriptPlayer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/ScriptCommands.h"

namespace ts {

ScriptPlayer::ScriptPlayer() { addCoreCommands(*this); }

ScriptPlayer ScriptPlayer::fromText(std::string name, const std::string& text) {
    ScriptPlayer p;
    // Parsing comes before the move because its errors need the name.
    p.lines_ = parseScript(name, text);
    p.name_ = std::move(name);
    return p;
}

ScriptPlayer ScriptPlayer::fromFile(const std::filesystem::path& file) {
    return fromText(file.string(), readScriptFile(file));
}

void ScriptPlayer::fail(const Line& line, const std::string& reason) const {
    throw ScriptError(name_ + ":" + std::to_string(line.number) + ": " + reason);
}

void ScriptPlayer::usage(const Line& line) const {
    auto it = commands_.find(line.words[0]);
    fail(line, "usage: " + (it != commands_.end() ? it->second.usage : line.words[0]));
}

void ScriptPlayer::addCommand(std::string name, Command c) {
    if (commands_.count(name)) throw std::logic_error("script command '" + name + "' registered twice");
    commands_.emplace(std::move(name), std::move(c));
}

void ScriptPlayer::run(Runtime& rt, const Line& line) {
    auto it = commands_.find(line.words[0]);
    if (it == commands_.end()) fail(line, "unknown command '" + line.words[0] + "'");
    const Command& c = it->second;
    size_t n = line.words.size() - 1;
    if (n < c.minArgs || n > c.maxArgs) usage(line);
    c.run(*this, rt, line);
}

// Owed frames are used up before owed seconds, one kind per call. Seconds may end below zero, and
// the excess shortens the next wait: at 0.1 a frame, a wait of 0.25 takes three frames and leaves
// -0.05.
void ScriptPlayer::frameDone(double dt) {
    if (framesLeft_ > 0) --framesLeft_;
    else if (secondsLeft_ > 0) secondsLeft_ -= dt;
}

// False comes once lines, callbacks and waits are all used up, so a wait on the last line still
// runs out first.
bool ScriptPlayer::runLines(Runtime& rt) {
    while (!waiting()) {
        if (!afterWait_.empty()) {
            // The member list is emptied before the calls, so a callback can queue another or ask
            // for frames; the loop then checks waiting() again.
            auto fns = std::move(afterWait_);
            afterWait_.clear();
            for (auto& f : fns) f();
            continue;
        }
        if (next_ >= lines_.size()) return false;
        run(rt, lines_[next_++]);
    }
    return true;
}

bool ScriptPlayer::readInteger(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    // Overflow sets ec, and leftover characters show in ptr: "12x" stops at the x and fails.
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ScriptPlayer::readNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // strtod turns "1e999" into infinity and also reads "nan", so the finite check rejects both.
    return end == s.c_str() + s.size() && std::isfinite(out);
}

long long ScriptPlayer::integer(const Line& line, const std::string& s, const char* what) const {
    long long v;
    if (!readInteger(s, v)) fail(line, std::string(what) + " must be an integer, not '" + s + "'");
    return v;
}

double ScriptPlayer::number(const Line& line, const std::string& s, const char* what) const {
    double v;
    if (!readNumber(s, v)) fail(line, std::string(what) + " must be a number, not '" + s + "'");
    return v;
}

double ScriptPlayer::number(const Line& line, const std::string& s, const char* what, double lo, double hi) const {
    double v = number(line, s, what);
    if (v < lo || v > hi)
        fail(line, std::string(what) + " must be between " + std::to_string(lo).substr(0, 5) + " and " +
                       std::to_string(hi).substr(0, 5));
    return v;
}

bool ScriptPlayer::onOff(const Line& line, const std::string& s) const {
    if (s == "on" || s == "true") return true;
    if (s == "off" || s == "false") return false;
    fail(line, "expected on or off, not '" + s + "'");
}

std::string ScriptPlayer::unquoted(const std::string& w) {
    // A lone quote mark is both front and back, so the length check keeps it whole.
    return w.size() >= 2 && w.front() == '"' && w.back() == '"' ? w.substr(1, w.size() - 2) : w;
}

}  // namespace ts
