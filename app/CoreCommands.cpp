// The commands every script has: waiting, pressing, calling operations, the saved
// state, levels and scenes, and the dump.
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "app/Dump.h"
#include "app/GameSetup.h"
#include "app/ScriptCommands.h"
#include "app/ScriptPlayer.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/Operations.h"
#include "platform/Widgets.h"

namespace ts {

namespace {

using Line = ScriptPlayer::Line;
constexpr size_t kAny = ScriptPlayer::kAnyCount;

// The length test keeps a lone quote character from counting as both the opening and the closing
// one.
bool isQuoted(const std::string& w) { return w.size() >= 2 && w.front() == '"' && w.back() == '"'; }

// Gives a script word its type by trying the forms in a fixed order. Quotes come first, so "true"
// in quotes stays a string, and integers come before decimals, so 3 is passed as an integer. On
// failure the returned 0 means nothing and the caller must look at error.
OpArg parseArg(const std::string& w, std::string& error) {
    if (isQuoted(w)) return w.substr(1, w.size() - 2);
    if (w == "true") return true;
    if (w == "false") return false;
    long long i;
    if (ScriptPlayer::readInteger(w, i)) return int64_t(i);
    double d;
    if (ScriptPlayer::readNumber(w, d)) return d;
    error = "cannot read argument '" + w + "' (integers, decimals, true/false or \"strings\")";
    return int64_t(0);
}

// Finds the button a `press` means: by object name or by path suffix.
Button* pressTarget(const ScriptPlayer& p, const Line& line, Runtime& rt, const std::string& name) {
    // Inactive objects are collected too, so that a name that does not exist is an error while a
    // name whose holders are all inactive gives null.
    std::vector<SceneObject*> matches;
    for (SceneObject* o : rt.objects()) {
        if (o->destroyed()) continue;
        bool hit = o->name() == name;
        if (!hit && name.find('/') != std::string::npos) {
            std::string path = o->path();
            // A suffix counts only when a slash stands before it: "Panel/Ok" matches
            // "Menu/Panel/Ok" but not "Menu/SubPanel/Ok". The size test must come first, as it
            // keeps both subtractions from wrapping below zero.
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
    // Ambiguity is judged among active objects only, so an inactive namesake does not get in the
    // way.
    if (active.size() > 1) p.fail(line, std::to_string(active.size()) + " active objects named '" + name + "'");
    if (active.empty()) return nullptr;  // a tap on nothing
    Button* b = active[0]->get<Button>();
    if (!b) p.fail(line, "object '" + active[0]->path() + "' is not a button");
    return b;
}

// Runs one operation on a live component, named as Class.operation. Class, operation and arguments
// are checked before a target is looked for, so a misspelt line gets the same message whatever
// scene is loaded. Each step relies on fail and usage not returning: after a failed lookup the
// iterator is the end one and must not be followed.
void call(ScriptPlayer& p, const Line& line) {
    const auto& w = line.words;
    // The split is at the first dot; later dots stay in the operation name.
    auto dot = w[1].find('.');
    if (dot == std::string::npos) p.usage(line);
    std::string cls = w[1].substr(0, dot), op = w[1].substr(dot + 1);
    auto& classes = Operations::classes();
    auto c = classes.find(cls);
    if (c == classes.end()) p.fail(line, "no class '" + cls + "'");
    auto o = c->second.ops.find(op);
    if (o == c->second.ops.end()) p.fail(line, "class " + cls + " has no operation '" + op + "'");
    std::vector<OpArg> args;
    // Word 0 is the command and word 1 the operation, so arguments start at 2.
    for (size_t i = 2; i < w.size(); ++i) {
        std::string err;
        args.push_back(parseArg(w[i], err));
        if (!err.empty()) p.fail(line, err);
    }
    std::string err;
    if (!o->second.check(args, err)) p.fail(line, err);
    Component* target = c->second.findLive();
    if (!target) p.fail(line, "no live " + cls + " in the loaded scene");
    o->second.call(*target, args);
}

void dump(ScriptPlayer& p, Runtime& rt, const Line& line) {
    std::string text = dumpText(rt);
    // Two words mean a file name was given. Otherwise the text goes to the player's writeOut when
    // one is set, and to standard output when not.
    if (line.words.size() == 2) {
        std::string file = ScriptPlayer::unquoted(line.words[1]);
        std::ofstream out(file, std::ios::binary);
        if (!out || !(out << text)) p.fail(line, "cannot write the dump to '" + file + "'");
    } else if (p.writeOut) {
        p.writeOut(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stdout);
        // Flushed so that a reader on a pipe gets the dump now and not when the buffer fills.
        std::fflush(stdout);
    }
}

}  // namespace

// Each entry holds the usage text, the least and greatest number of arguments, and the handler.
// The counts leave out the command word, so a handler finds its first argument in words[1].
void addCoreCommands(ScriptPlayer& player) {
    player.addCommand("wait", {"wait SECONDS", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        double s = p.number(l, l.words[1], "SECONDS");
        if (s < 0) p.fail(l, "SECONDS must not be negative");
        p.waitSeconds(s);
    }});
    player.addCommand("frames", {"frames N", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        long long n = p.integer(l, l.words[1], "N");
        if (n < 0) p.fail(l, "N must not be negative");
        p.waitFrames(long(n));
    }});
    player.addCommand("press", {"press NAME", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        // A null target means that only inactive objects matched; the command then does nothing
        // and the script goes on.
        if (Button* b = pressTarget(p, l, rt, l.words[1])) b->press();
    }});
    player.addCommand("call", {"call Class.operation [ARGS]", 1, kAny,
                               [](ScriptPlayer& p, Runtime&, const Line& l) { call(p, l); }});
    player.addCommand("set-int", {"set-int KEY VALUE", 2, 2, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        long long v = p.integer(l, l.words[2], "VALUE");
        // Checked while still 64 bits wide, since the cast below would silently change a larger
        // value.
        if (v < INT32_MIN || v > INT32_MAX) p.fail(l, "VALUE does not fit in 32 bits");
        rt.prefs().setInt(ScriptPlayer::unquoted(l.words[1]), int32_t(v));
    }});
    player.addCommand("set-string", {"set-string KEY VALUE", 2, kAny, [](ScriptPlayer&, Runtime& rt, const Line& l) {
        // The value is one quoted word, or the rest of the line as written.
        const bool oneQuoted = l.words.size() == 3 && l.words[2].front() == '"';
        const std::string value = oneQuoted ? ScriptPlayer::unquoted(l.words[2]) : l.after(1);
        rt.prefs().setString(ScriptPlayer::unquoted(l.words[1]), value);
    }});
    player.addCommand("level", {"level N", 1, 1, [](ScriptPlayer& p, Runtime&, const Line& l) {
        long long n = p.integer(l, l.words[1], "N");
        if (n < INT32_MIN || n > INT32_MAX) p.fail(l, "N does not fit in 32 bits");
        game::setLevelNo(int(n));
    }});
    player.addCommand("load", {"load INDEX", 1, 1, [](ScriptPlayer& p, Runtime& rt, const Line& l) {
        long long n = p.integer(l, l.words[1], "INDEX");
        // The range test must come before the cast: 4294967296 would become 0 and pass for the
        // first scene.
        if (n < 0 || n > INT32_MAX || !rt.hasScene(int(n))) p.fail(l, "no scene with build index " + l.words[1]);
        rt.requestLoad(int(n), false);
    }});
    player.addCommand("dump", {"dump [FILE]", 0, 1, dump});
}

}  // namespace ts
