#include "app/ScriptPlayer.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/ScriptCommands.h"

namespace ts {

std::vector<std::string> splitWords(const std::string& text, std::string& error) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) { ++i; continue; }
        if (text[i] == '"') {
            size_t end = i + 1;
            std::string word = "\"";
            while (end < text.size() && text[end] != '"') {
                if (text[end] == '\\' && end + 1 < text.size()) ++end;
                word += text[end++];
            }
            if (end >= text.size()) {
                error = "unterminated string";
                return {};
            }
            words.push_back(word + "\"");
            i = end + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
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
        // A '#' outside a string starts a comment.
        bool quoted = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '"') quoted = !quoted;
            if (raw[i] == '#' && !quoted) { raw.resize(i); break; }
        }
        std::string error;
        auto words = splitWords(raw, error);
        if (!error.empty()) throw ScriptError(p.name_ + ":" + std::to_string(number) + ": " + error);
        if (words.empty()) continue;
        size_t at = raw.find(words[0]) + words[0].size();
        std::string rest = raw.substr(at);
        size_t b = rest.find_first_not_of(" \t");
        rest = b == std::string::npos ? "" : rest.substr(b);
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        p.lines_.push_back({number, std::move(words), std::move(rest)});
    }
    return p;
}

ScriptPlayer ScriptPlayer::fromFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file.string() + ":0: cannot read the script file");
    std::stringstream ss;
    ss << in.rdbuf();
    return fromText(file.string(), ss.str());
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
