#pragma once
// Runs the real program on a script in a fresh data folder and reads its dumps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"

namespace e2e {

struct Result {
    int exitCode = -1;
    std::string out, err;
    std::vector<nlohmann::json> dumps;  // every JSON object on standard output, in order
};

// A fresh data folder of the test's own, removed afterwards.
using DataDir = ts::test::TempDir;

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Splits standard output into the JSON objects that `dump` wrote.
inline std::vector<nlohmann::json> parseDumps(const std::string& out) {
    std::vector<nlohmann::json> dumps;
    size_t at = 0;
    while ((at = out.find('{', at)) != std::string::npos) {
        int depth = 0;
        bool str = false;
        size_t i = at;
        for (; i < out.size(); ++i) {
            char c = out[i];
            if (str) {
                if (c == '\\') ++i;
                else if (c == '"') str = false;
            } else if (c == '"') str = true;
            else if (c == '{') ++depth;
            else if (c == '}' && --depth == 0) break;
        }
        dumps.push_back(nlohmann::json::parse(out.substr(at, i - at + 1)));
        at = i + 1;
    }
    return dumps;
}

// The entry of the dump's object at `path` (the whole path or its end from a '/' on);
// a missing or ambiguous path fails the test.
inline const nlohmann::json& objectIn(const nlohmann::json& dump, std::string_view path) {
    static const nlohmann::json none;
    const nlohmann::json* found = nullptr;
    std::string which;
    for (auto it = dump.at("objects").begin(); it != dump.at("objects").end(); ++it)
        if (ts::test::pathEndsAt(it.key(), path)) {
            if (!found) found = &it.value();
            which += "\n  " + it.key();
        }
    if (!found) ADD_FAILURE() << "no object at \"" << path << "\" in the dump";
    else if (which.find('\n', 1) != std::string::npos) ADD_FAILURE() << "\"" << path << "\" names several objects:" << which;
    return found ? *found : none;
}

// Runs tightspot with `args` (and the script text, when given) in data folder `dir`.
inline Result run(const DataDir& dir, const std::string& script, const std::string& args = "--headless") {
    std::filesystem::path scriptFile = dir.path() / "script.txt";
    std::string cmd = std::string(TIGHTSPOT_BIN) + " " + args + " --data-dir '" + dir.path().string() + "'";
    if (!script.empty()) {
        std::ofstream(scriptFile) << script;
        cmd += " --script '" + scriptFile.string() + "'";
    }
    std::filesystem::path outFile = dir.path() / "out.txt", errFile = dir.path() / "err.txt";
    cmd += " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
    int status = std::system(cmd.c_str());
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    r.dumps = parseDumps(r.out);
    return r;
}

}  // namespace e2e
