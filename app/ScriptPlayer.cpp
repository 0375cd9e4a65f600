#include "app/ScriptPlayer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <fstream>
#include <sstream>

#include "app/ScriptCommands.h"

namespace ts {

namespace {

constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

// Splits a line into words and notes where each ends. Outside double quotes a word runs
// to the next blank and '#' starts a comment; inside them \" and \\ stand for " and \, and
// any other backslash is itself. Quoted words keep their quotes.
bool tokenize(const std::string& text, std::vector<std::string>& words, std::vector<size_t>& ends,
              std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word = "\"";
            size_t end = i + 1;
            for (; end < text.size() && text[end] != '"'; ++end) {
                if (text[end] == '\\' && end + 1 < text.size() && (text[end + 1] == '"' || text[end + 1] == '\\')) ++end;
                word += text[end];
            }
            if (end >= text.size()) {
                error = "unterminated string";
                return false;
            }
            words.push_back(word + "\"");
            ends.push_back(end + 1);
            i = end + 1;
        } else {
            size_t end = i;
            while (end < text.size() && text[end] != '#' && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
            words.push_back(text.substr(i, end - i));
            ends.push_back(end);
            i = end;
        }
    }
    return true;
}

std::string trimmed(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

std::vector<std::string> splitWords(const std::string& text, std::string& error) {
    std::vector<std::string> words;
    std::vector<size_t> ends;
    if (!tokenize(text, words, ends, error)) return {};
    return words;
}

std::string ScriptPlayer::Line::after(size_t word) const {
    if (word >= ends.size()) return {};
    return trimmed(std::string_view(text).substr(ends[word]));
}

ScriptPlayer::ScriptPlayer() { addCoreCommands(*this); }

ScriptPlayer ScriptPlayer::fromText(std::string name, const std::string& text) {
    ScriptPlayer p;
    p.name_ = std::move(name);
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        Line line{number, {}, {}, {}, {}};
        std::string error;
        if (!tokenize(raw, line.words, line.ends, error))
            throw ScriptError(p.name_ + ":" + std::to_string(number) + ": " + error);
        if (line.words.empty()) continue;
        // What follows the last word is a comment, or blanks.
        raw.resize(line.ends.back());
        line.text = std::move(raw);
        line.rest = line.after(0);
        p.lines_.push_back(std::move(line));
    }
    return p;
}

ScriptPlayer ScriptPlayer::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file.string() + ":0: cannot read the script file");
    // Read with a limit: the file may be a device or a pipe that never ends.
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxScriptBytes)
            throw ScriptError(file.string() + ":0: the script is larger than 16 MB");
    }
    if (in.bad()) throw ScriptError(file.string() + ":0: cannot read the script file");
    return fromText(file.string(), text);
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

void ScriptPlayer::frameDone(double dt) {
    if (framesLeft_ > 0) --framesLeft_;
    else if (secondsLeft_ > 0) secondsLeft_ -= dt;
}

bool ScriptPlayer::runLines(Runtime& rt) {
    while (!waiting()) {
        if (!afterWait_.empty()) {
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
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool ScriptPlayer::readNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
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
    return w.size() >= 2 && w.front() == '"' && w.back() == '"' ? w.substr(1, w.size() - 2) : w;
}

}  // namespace ts
