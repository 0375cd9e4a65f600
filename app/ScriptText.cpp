#include "app/ScriptText.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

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

std::string ScriptLine::after(size_t word) const {
    if (word >= ends.size()) return {};
    return trimmed(std::string_view(text).substr(ends[word]));
}

std::vector<ScriptLine> parseScript(const std::string& name, const std::string& text) {
    std::vector<ScriptLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        ScriptLine line{number, {}, {}, {}, {}};
        std::string error;
        if (!tokenize(raw, line.words, line.ends, error))
            throw ScriptError(name + ":" + std::to_string(number) + ": " + error);
        if (line.words.empty()) continue;
        // What follows the last word is a comment, or blanks.
        raw.resize(line.ends.back());
        line.text = std::move(raw);
        line.rest = line.after(0);
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string readScriptFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ScriptError(file.string() + ":0: cannot read the script file");
    // Read with a limit: the file may be a device or a pipe that never ends.
    std::string text;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxScriptBytes) throw ScriptError(file.string() + ":0: the script is larger than 16 MB");
    }
    if (in.bad()) throw ScriptError(file.string() + ":0: cannot read the script file");
    return text;
}

}  // namespace ts
