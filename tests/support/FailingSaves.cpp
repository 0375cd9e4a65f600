/*
 * Makes saves fail by adding numbered triggers to the store's table through a second connection;
 * they live in the database file, so they bind other connections until allow() or the destructor
 * drops them.
 */
#include "tests/support/FailingSaves.h"

#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace ts::test {

FailingSaves::FailingSaves(std::filesystem::path file) : file_(std::move(file)) {
    // Without the create flag, a missing file is an error instead of a new empty database. A
    // failed open can still leave a handle, which must be closed here because the destructor does
    // not run after a throwing constructor.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error(file_.string() + ": cannot open the store to make its saves fail: " + why);
    }
    sqlite3_busy_timeout(db_, 2000);
}

FailingSaves::~FailingSaves() {
    try {
        allow();
    } catch (const std::exception&) {
        // The file went with its folder; nothing is left to lift.
    }
    sqlite3_close(db_);
}

void FailingSaves::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw std::runtime_error(file_.string() + ": " + why + " (did the store's table layout change?)");
    }
}

void FailingSaves::refuse(std::string_view key) {
    // %Q adds the quotes and doubles inner ones: O'Neil becomes 'O''Neil'.
    char* quoted = sqlite3_mprintf("%Q", std::string(key).c_str());
    std::string when = std::string(" WHEN NEW.key = ") + quoted;
    sqlite3_free(quoted);
    exec("CREATE TRIGGER ts_test_refuse" + std::to_string(triggers_++) + " BEFORE INSERT ON prefs" + when +
         " BEGIN SELECT RAISE(ABORT, '" + kReason + "'); END;");
}

void FailingSaves::refuseAll() {
    exec("CREATE TRIGGER ts_test_refuse" + std::to_string(triggers_++) + " BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, '" +
         kReason + "'); END;");
}

void FailingSaves::allow() {
    // The count drops only after a successful DROP, so a throw leaves the rest for a later call.
    for (; triggers_ > 0; --triggers_) exec("DROP TRIGGER IF EXISTS ts_test_refuse" + std::to_string(triggers_ - 1));
}

}  // namespace ts::test
