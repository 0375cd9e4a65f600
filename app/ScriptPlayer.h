#pragma once
// Plays a script: one command a line, run between frames. See docs/scripts.md.
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts {

class Runtime;

// A script that cannot go on: "FILE:LINE: reason".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ScriptPlayer {
public:
    struct Line {
        int number;
        std::vector<std::string> words;  // quoted strings keep their quotes
        std::string rest;                // text after the command word
    };
    // A command added by a later part of the program (drive, screenshot, ...).
    // It may ask for frames through the player.
    using Command = std::function<void(ScriptPlayer&, const Line&)>;

    // Reads and checks the whole file up front. Throws ScriptError.
    static ScriptPlayer fromFile(const std::filesystem::path& file);
    static ScriptPlayer fromText(std::string name, const std::string& text);

    void addCommand(std::string name, Command c) { extra_[std::move(name)] = std::move(c); }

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
    const std::string& name() const { return name_; }

    // Where `dump` without a file writes (standard output by default).
    std::function<void(const std::string&)> writeOut;

private:
    void run(Runtime& rt, const Line& line);
    std::string name_;
    std::vector<Line> lines_;
    size_t next_ = 0;
    long framesLeft_ = 0;
    double secondsLeft_ = 0;
    std::map<std::string, Command> extra_;
    std::vector<std::function<void()>> afterWait_;
};

// Splits a line into words; "double quoted" strings stay one word (with quotes).
std::vector<std::string> splitWords(const std::string& text, std::string& error);

}  // namespace ts
