#pragma once
// Plays a script: one command a line, run between frames. See docs/scripts.md.
//
// Every command, the core ones included, is an entry of one table: its name, its usage
// text, how many words may follow it and its handler. A line whose word count does not
// fit stops the script with "usage: ..." before the handler runs; a handler that finds
// its words wrong calls fail() or usage().
#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ScriptText.h"

namespace ts {

class Runtime;

class ScriptPlayer {
public:
    using Line = ScriptLine;
    static constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();
    struct Command {
        std::string usage;                 // "wait SECONDS": the name and its arguments
        size_t minArgs = 0, maxArgs = 0;   // words after the name; kAnyCount: no limit
        std::function<void(ScriptPlayer&, Runtime&, const Line&)> run;  // may ask for frames
    };

    // Reads and checks the whole file up front, with the core commands registered.
    // Throws ScriptError.
    static ScriptPlayer fromFile(const std::filesystem::path& file);
    static ScriptPlayer fromText(std::string name, const std::string& text);

    // Registers a command; a name registered twice is a programming error (logic_error).
    void addCommand(std::string name, Command c);
    const std::map<std::string, Command>& commands() const { return commands_; }
    // Whether a line of the script runs the command `name`.
    bool uses(const std::string& name) const {
        for (const Line& l : lines_)
            if (!l.words.empty() && l.words[0] == name) return true;
        return false;
    }

    // Runs lines until one asks for frames; false once the script has ended.
    bool runLines(Runtime& rt);
    // Whether the script is still owed frames before its next line.
    bool waiting() const { return framesLeft_ > 0 || secondsLeft_ > 1e-9; }
    void frameDone(double dt);

    // For commands: ask for frames before the next line.
    void waitFrames(long n) { framesLeft_ += n; }
    void waitSeconds(double s) { secondsLeft_ += s; }
    // Runs once the frames asked for so far have run, before the next line.
    void afterWait(std::function<void()> fn) { afterWait_.push_back(std::move(fn)); }
    [[noreturn]] void fail(const Line& line, const std::string& reason) const;
    // Fails with the usage text of the line's command.
    [[noreturn]] void usage(const Line& line) const;
    const std::string& name() const { return name_; }

    // Readers of a command's words; a word that does not read fails the line, naming
    // `what` ("SECONDS must be a number, not 'soon'").
    long long integer(const Line& line, const std::string& word, const char* what) const;
    double number(const Line& line, const std::string& word, const char* what) const;
    double number(const Line& line, const std::string& word, const char* what, double lo, double hi) const;
    bool onOff(const Line& line, const std::string& word) const;  // on/true or off/false
    // The same without failing: false when the whole word is not one.
    static bool readInteger(const std::string& word, long long& out);
    static bool readNumber(const std::string& word, double& out);  // finite only
    // The word without its double quotes, if it has them.
    static std::string unquoted(const std::string& word);

    // Where `dump` without a file writes (standard output by default).
    std::function<void(const std::string&)> writeOut;

private:
    ScriptPlayer();
    void run(Runtime& rt, const Line& line);
    std::string name_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    long framesLeft_ = 0;
    double secondsLeft_ = 0;
    std::map<std::string, Command> commands_;
    std::vector<std::function<void()>> afterWait_;
};


}  // namespace ts
