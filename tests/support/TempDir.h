#pragma once
// A folder of one test's own under the system's temporary folder, removed with all it
// holds when the object goes. Its name carries the running test's name and a random
// part, so tests running side by side never meet in a file.
#include <filesystem>
#include <string_view>

namespace ts::test {

class TempDir {
public:
    // `tag` goes into the name too (handy when one test makes several).
    explicit TempDir(std::string_view tag = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace ts::test
