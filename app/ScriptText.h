#pragma once
// A script's text read as lines of words (docs/scripts.md), before anything runs: the one
// reader of the format, shared by the script player and the format's fuzz target.
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace ts {

// A script that cannot go on: "FILE:LINE: reason".
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ScriptLine {
    int number;
    std::vector<std::string> words;  // quoted strings keep their quotes, escapes undone
    std::string rest;                // text after the command word, as written
    std::string text;                // the line as written, without its comment
    std::vector<size_t> ends;        // where each word ends in `text`
    // The text after word i as written, blanks around it dropped.
    std::string after(size_t word) const;
};

// The lines with words, blank and comment lines left out. Throws ScriptError naming
// `name` and the line (an unterminated string).
std::vector<ScriptLine> parseScript(const std::string& name, const std::string& text);

// The file's text; a file that cannot be read, or is larger than 16 MB (a device or a
// pipe that never ends, say), throws ScriptError.
std::string readScriptFile(const std::filesystem::path& file);

// Splits a line into words; "double quoted" strings stay one word (with their quotes, and
// the escapes for a quote and a backslash undone). A '#' outside quotes ends the line.
std::vector<std::string> splitWords(const std::string& text, std::string& error);

}  // namespace ts
