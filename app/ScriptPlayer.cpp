#include "app/ScriptPlayer.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "app/Dump.h"
#include "app/GameSetup.h"
#include "platform/Operations.h"
#include "platform/Widgets.h"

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

namespace {

bool parseInt(const std::string& s, long long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc{} && r.ptr == s.data() + s.size();
}

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool isQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

OpArg parseArg(const std::string& w, std::string& error) {
    if (isQuoted(w)) return w.substr(1, w.size() - 2);
    if (w == "true") return true;
    if (w == "false") return false;
    long long i;
    if (parseInt(w, i)) return int64_t(i);
    double d;
    if (parseDouble(w, d)) return d;
    error = "cannot read argument '" + w + "' (integers, decimals, true/false or \"strings\")";
    return int64_t(0);
}

}  // namespace

// Finds the button a `press` means: by object name or by path suffix.
static Button* pressTarget(const ScriptPlayer& p, const ScriptPlayer::Line& line, Runtime& rt,
                           const std::string& name) {
    std::vector<SceneObject*> matches;
    for (SceneObject* o : rt.objects()) {
        if (o->destroyed()) continue;
        bool hit = o->name() == name;
        if (!hit && name.find('/') != std::string::npos) {
            std::string path = o->path();
            hit = path == name || (path.size() > name.size() &&
                                   path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                                   path[path.size() - name.size() - 1] == '/');
        }
        if (hit) matches.push_back(o);
    }
    if (matches.empty()) p.fail(line, "no object named '" + name + "'");
    std::vector<SceneObject*> active;
    for (auto* o : matches)
        if (o->activeInHierarchy()) active.push_back(o);
    if (active.size() > 1) p.fail(line, std::to_string(active.size()) + " active objects named '" + name + "'");
    if (active.empty()) return nullptr;  // a tap on nothing
    Button* b = active[0]->get<Button>();
    if (!b) p.fail(line, "object '" + active[0]->path() + "' is not a button");
    return b;
}

void ScriptPlayer::run(Runtime& rt, const Line& line) {
    const auto& w = line.words;
    const std::string& cmd = w[0];
    auto need = [&](size_t n, const char* usage) {
        if (w.size() != n + 1) fail(line, std::string("usage: ") + usage);
    };
    auto integer = [&](const std::string& s, const char* what) {
        long long v;
        if (!parseInt(s, v)) fail(line, std::string(what) + " must be an integer, not '" + s + "'");
        return v;
    };
    auto number = [&](const std::string& s, const char* what) {
        double v;
        if (!parseDouble(s, v)) fail(line, std::string(what) + " must be a number, not '" + s + "'");
        return v;
    };

    if (cmd == "wait") {
        need(1, "wait SECONDS");
        double s = number(w[1], "SECONDS");
        if (s < 0) fail(line, "SECONDS must not be negative");
        waitSeconds(s);
    } else if (cmd == "frames") {
        need(1, "frames N");
        long long n = integer(w[1], "N");
        if (n < 0) fail(line, "N must not be negative");
        waitFrames(long(n));
    } else if (cmd == "press") {
        need(1, "press NAME");
        if (Button* b = pressTarget(*this, line, rt, w[1])) b->press();
    } else if (cmd == "call") {
        if (w.size() < 2) fail(line, "usage: call Class.operation [ARGS]");
        auto dot = w[1].find('.');
        if (dot == std::string::npos) fail(line, "usage: call Class.operation [ARGS]");
        std::string cls = w[1].substr(0, dot), op = w[1].substr(dot + 1);
        auto& classes = Operations::classes();
        auto c = classes.find(cls);
        if (c == classes.end()) fail(line, "no class '" + cls + "'");
        auto o = c->second.ops.find(op);
        if (o == c->second.ops.end()) fail(line, "class " + cls + " has no operation '" + op + "'");
        std::vector<OpArg> args;
        for (size_t i = 2; i < w.size(); ++i) {
            std::string err;
            args.push_back(parseArg(w[i], err));
            if (!err.empty()) fail(line, err);
        }
        std::string err;
        if (!o->second.check(args, err)) fail(line, err);
        Component* target = c->second.findLive();
        if (!target) fail(line, "no live " + cls + " in the loaded scene");
        o->second.call(*target, args);
    } else if (cmd == "set-int") {
        need(2, "set-int KEY VALUE");
        long long v = integer(w[2], "VALUE");
        if (v < INT32_MIN || v > INT32_MAX) fail(line, "VALUE does not fit in 32 bits");
        rt.prefs().setInt(isQuoted(w[1]) ? w[1].substr(1, w[1].size() - 2) : w[1], int32_t(v));
    } else if (cmd == "set-string") {
        if (w.size() < 3) fail(line, "usage: set-string KEY VALUE");
        std::string key = isQuoted(w[1]) ? w[1].substr(1, w[1].size() - 2) : w[1];
        std::string value = line.rest.substr(line.rest.find(w[1]) + w[1].size());
        value = value.substr(value.find_first_not_of(" \t"));
        if (isQuoted(value)) value = value.substr(1, value.size() - 2);
        rt.prefs().setString(key, value);
    } else if (cmd == "level") {
        need(1, "level N");
        long long n = integer(w[1], "N");
        if (n < INT32_MIN || n > INT32_MAX) fail(line, "N does not fit in 32 bits");
        game::setLevelNo(int(n));
    } else if (cmd == "load") {
        need(1, "load INDEX");
        long long n = integer(w[1], "INDEX");
        if (n < 0 || n > INT32_MAX || !rt.hasScene(int(n))) fail(line, "no scene with build index " + w[1]);
        rt.requestLoad(int(n), false);
    } else if (cmd == "dump") {
        if (w.size() > 2) fail(line, "usage: dump [FILE]");
        std::string text = dumpState(rt).dump(2) + "\n";
        if (w.size() == 2) {
            std::string file = isQuoted(w[1]) ? w[1].substr(1, w[1].size() - 2) : w[1];
            std::ofstream out(file, std::ios::binary);
            if (!out || !(out << text)) fail(line, "cannot write the dump to '" + file + "'");
        } else if (writeOut) {
            writeOut(text);
        } else {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        }
    } else if (auto e = extra_.find(cmd); e != extra_.end()) {
        e->second(*this, line);
    } else {
        fail(line, "unknown command '" + cmd + "'");
    }
}

}  // namespace ts
