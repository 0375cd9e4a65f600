#pragma once
// The preference store on SQLite: every key lives in memory for reads; every write
// is committed to the file at once. A damaged file (or one that is not a store) is
// renamed aside and kept, and the store starts empty. A transaction left unfinished by
// a killed run is rolled back (SQLite's own recovery), never taken for damage. A new
// store is built beside the file as "<file>.new-<pid>" and renamed into place. A store
// that can be read but not written is loaded read-only, with a warning.
//
// Commits go to SQLite's write-ahead log without a sync (StoreSync::Normal): atomic, and
// safe from a killed process the moment they return. A thread of the store's own syncs the
// log once commits pause, or two seconds after the first unsynced one at the latest (from
// then on they outlive a power cut too; a cut before that loses the newest commits whole,
// never half) and folds the log back into the file, so
// the game's thread only appends. Only commits faster than the disk can take (thousands
// of pages behind) make the game's thread wait for a fold.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3_stmt;

namespace ts {

using PrefValue = std::variant<int32_t, std::string>;

// Normal: a commit is atomic and outlives the process at once, and outlives a power cut
// once the store's own thread has synced the log (when commits pause, two seconds later at
// most); Full: every commit is synced before it returns (slower, a stall on phone storage).
enum class StoreSync { Normal, Full };

struct StoreOptions {
    StoreSync sync = StoreSync::Normal;
    // Normal: the store's thread syncs the log once commits have paused this long (or two
    // seconds after the first commit it has not synced, whichever comes first).
    std::chrono::milliseconds quietBeforeSync{300};
    // Normal: how long after opening the store's thread starts the log when the game has not
    // committed yet, so that the game's first commit only appends. A run that ends sooner and
    // changed nothing leaves the file untouched and syncs nothing.
    std::chrono::milliseconds startLogAfter{100};
    std::string vfs;  // a registered SQLite VFS by name (tests); empty: the default one
};

class PreferenceStore {
public:
    // An empty path keeps the store in memory only (tests, benchmarks).
    explicit PreferenceStore(const std::filesystem::path& file = {}, StoreOptions options = {});
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool hasKey(std::string_view key) const;
    int32_t getInt(std::string_view key, int32_t fallback = 0) const;
    std::string getString(std::string_view key) const;  // empty when absent or not a string
    void setInt(std::string_view key, int32_t value);
    void setString(std::string_view key, std::string_view value);
    // The writes made inside `writes` are committed as one transaction. If `writes`
    // throws, neither memory nor file keeps any of them and the exception goes on.
    void transaction(const std::function<void()>& writes);

    const std::map<std::string, PrefValue, std::less<>>& values() const { return values_; }
    // Called after each group of writes is committed to the file (harnesses watch the
    // states a run passes through with it).
    std::function<void()> onCommit;
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged file was moved, empty when none was.
    const std::filesystem::path& setAside() const { return setAside_; }
    // Loaded from a file that cannot be written: writes stay in memory for this run.
    bool readOnly() const { return readOnly_; }
    // Statements run against SQLite so far (reads never run one).
    uint64_t statementsRun() const { return statements_; }

private:
    struct Db;
    enum class Found { Store, Empty, Damaged, Unusable, HotJournal, ReadOnlyFolder };
    void open();
    bool openOnce();
    void openForWriting();
    void setUpForWriting();
    bool createFresh();
    bool rollBackJournal();
    void removeStaleBuilds();
    std::filesystem::path buildName(long pid) const;
    enum class Look { ReadOnly, Immutable, Writable };
    Found inspect(std::string& damage, Look look = Look::ReadOnly);
    void keepReadOnly(const std::string& why);
    bool setAsideDamaged(const std::string& why);
    bool run(sqlite3_stmt* stmt);
    bool exec(const char* sql);
    bool save(const std::string& key, const PrefValue& v);
    const PrefValue* find(std::string_view key) const;
    void write(std::string_view key, PrefValue v);
    void flush(const std::map<std::string, PrefValue, std::less<>>& changes);

    const char* vfs() const { return options_.vfs.empty() ? nullptr : options_.vfs.c_str(); }

    std::filesystem::path file_;
    StoreOptions options_;
    std::filesystem::path setAside_;
    std::map<std::string, PrefValue, std::less<>> values_;
    std::unique_ptr<Db> db_;
    int txDepth_ = 0;
    std::map<std::string, PrefValue, std::less<>> pending_;  // writes inside a transaction
    uint64_t statements_ = 0;
    bool readOnly_ = false;
};

}  // namespace ts
