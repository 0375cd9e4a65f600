#pragma once
// Saves into a preference store file that fail, as on a full disk, for tests of the
// write-failure path. A second connection puts triggers on the store's table that
// refuse the writes; a store that has the file open meets them on its next save.
//
//     FailingSaves saves(file);
//     saves.refuse("TotalCash");   // only this key's saves fail
//     saves.refuseAll();           // every save fails
//     saves.allow();               // saves land again (also when `saves` goes)
#include <filesystem>
#include <string_view>

struct sqlite3;

namespace ts::test {

class FailingSaves {
public:
    // The file must hold a store already (open one on it first).
    explicit FailingSaves(std::filesystem::path file);
    ~FailingSaves();
    FailingSaves(const FailingSaves&) = delete;
    FailingSaves& operator=(const FailingSaves&) = delete;

    void refuse(std::string_view key);
    void refuseAll();
    void allow();

    // The reason a refused save reports.
    static constexpr const char* kReason = "disk full";

private:
    void exec(const std::string& sql);
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int triggers_ = 0;
};

}  // namespace ts::test
