#pragma once
// The JSON reading every data file shares (configuration, courses, the start-pose index).
// Beyond the library's own syntax checks it refuses what the library would take or die
// on: numbers out of range (1e999) and nesting deeper than kMaxJsonDepth. A fault names
// the byte where it was found, so each reader can say file and line.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace ts::content {

constexpr int kMaxJsonDepth = 64;

struct JsonFault {
    size_t byte = 0;  // offset of the fault in the text
    std::string reason;
};

namespace detail {

// The first byte where arrays and objects nest deeper than the limit, or npos.
inline size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// Builds the value as the library does, and keeps where and why it stopped.
struct FaultKeepingSax : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
    using Base = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;
    JsonFault* fault;
    FaultKeepingSax(nlohmann::json& out, JsonFault& f) : Base(out, false), fault(&f) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& ex) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
        std::string what = ex.what();
        auto at = what.find("] ");
        if (at != std::string::npos) what = what.substr(at + 2);
        if (what.rfind("parse error", 0) == 0)
            if (auto colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        fault->byte = position > 0 ? position - 1 : 0;
        fault->reason = what;
        return Base::parse_error(position, token, ex);
    }
};

}  // namespace detail

// Parses `text` into `out`; false with `fault` filled when it is not acceptable JSON.
inline bool parseDataJson(std::string_view text, nlohmann::json& out, JsonFault& fault) {
    if (size_t at = detail::tooDeepAt(text); at != std::string_view::npos) {
        fault = {at, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
        return false;
    }
    out = nlohmann::json();
    detail::FaultKeepingSax sax(out, fault);
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    if (!ok || sax.is_errored()) {
        out = nlohmann::json();
        if (fault.reason.empty()) fault.reason = "not valid JSON";
        return false;
    }
    return true;
}

// 1-based line of a byte offset.
inline int lineOf(std::string_view text, size_t byte) {
    int line = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

}  // namespace ts::content
