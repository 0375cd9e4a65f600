/*
 * Builds a folder name from the running test and the tag, lets mkdtemp create it, and deletes the
 * tree in the destructor.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ts::test {

namespace {
// Letters, digits, '.', '-' and '_' only: parameterised test names carry '/'.
std::string safe(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_') c = '_';
    return out;
}
}  // namespace

TempDir::TempDir(std::string_view tag) {
    std::string name = "tightspot";
    // Outside a running test there is no test info, and the name does without it.
    if (auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += "-" + safe(info->test_suite_name()) + "." + safe(info->name());
    if (!tag.empty()) name += "-" + safe(tag);
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path_ = pattern;
}

TempDir::~TempDir() {
    // File errors go into ec instead of being thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace ts::test
