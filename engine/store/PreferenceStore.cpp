#include "engine/store/PreferenceStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <ctime>
#include <vector>
#include <system_error>
#include <utility>

#include "platform/Log.h"

namespace ts {

namespace {

// Written into the file header so a store can be told from any other SQLite database.
constexpr int32_t kApplicationId = 0x54535046;  // "TSPF"
constexpr int32_t kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 250;
// Log length (pages, about 4 MB) at which the checkpointer folds the log back into the file.
constexpr int kCheckpointPages = 1000;
constexpr int kLogPagesAtMost = 3000;
// However busy the commits, the log is synced this long after the first one not synced.
constexpr std::chrono::seconds kSyncAtLeastEvery{2};
enum Kind : int { kInt = 0, kString = 1 };

// Result codes that mean the bytes on disk are bad, as opposed to the file being
// unreachable right now (locked, no permission, out of memory).
bool isDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_FORMAT;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

constexpr std::string_view kSidecars[] = {"-wal", "-shm", "-journal"};

// fsync of a file or a folder (so a rename inside it lasts).
bool syncPath(const std::filesystem::path& p, std::string& why) {
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + p.string() + " to sync it: " + std::strerror(errno);
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    if (!ok) why = "cannot sync " + p.string() + ": " + std::strerror(errno);
    ::close(fd);
    return ok;
}

bool folderWritable(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// "file:" URI of a file that nobody changes while it is open (no locks, no shared memory).
std::string immutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (unsigned char c : std::filesystem::absolute(file).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri + "?immutable=1";
}

bool anyExists(const std::filesystem::path& p) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return true;
    for (auto s : kSidecars)
        if (std::filesystem::exists(std::filesystem::symlink_status(withSuffix(p, s), ec))) return true;
    return false;
}

}  // namespace

// Keeps the write-ahead log on a thread of its own, so no sync ever falls into a commit on
// the game's thread. Once commits pause (StoreOptions::quietBeforeSync), or at the latest
// kSyncAtLeastEvery after the first commit not yet synced, it syncs the log: the commits
// then outlive a power cut too. It waits for a pause because writes into a file that is
// being synced can wait for the disk. Once the log is long, it folds it into the file.
class Checkpointer {
public:
    Checkpointer(const std::string& file, const char* vfs, const StoreOptions& options)
        : quiet_(options.quietBeforeSync), startLogAfter_(options.startLogAfter) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, vfs) != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        thread_ = std::thread([this] { loop(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_one();
        if (thread_.joinable()) thread_.join();
        sqlite3_close_v2(db_);
    }
    bool running() const { return db_ != nullptr; }
    // After a commit; `fold`: the log is long enough to fold back.
    void request(bool fold) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (!wanted_) firstUnsynced_ = std::chrono::steady_clock::now();
            wanted_ = true;
            fold_ = fold_ || fold;
            lastCommit_ = std::chrono::steady_clock::now();
        }
        cv_.notify_one();
    }
    // Folds the whole log and returns once that was tried, with the game's thread waiting
    // here rather than committing.
    void foldAndWait() {
        std::unique_lock<std::mutex> lock(m_);
        const uint64_t before = restarts_;
        wanted_ = restart_ = true;
        cv_.notify_one();
        folded_.wait(lock, [&] { return restarts_ > before || stop_; });
    }

private:
    // The first write into an empty or wholly folded log starts it over and syncs its header.
    // This thread makes that write (the schema version, unchanged), so the game's next
    // commit only appends.
    void startNextRound() {
        const std::string sql = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
        sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    }

    // Syncs the log through this connection's own handle on it (SQLite's file layer, so
    // every layer below sees the sync). Commits only append to the log and never overwrite
    // a frame a reader may need, so a sync at any moment is safe.
    void syncLog() {
        sqlite3_file* log = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
            log->pMethods)
            log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    }

    void loop() {
        std::unique_lock<std::mutex> lock(m_);
        // The log is started only once the run has lasted a moment: a run that ends sooner
        // without a commit leaves an empty log, which closing removes without a sync. A
        // commit before then starts the log itself.
        if (!cv_.wait_for(lock, startLogAfter_, [&] { return wanted_ || stop_; })) {
            lock.unlock();
            startNextRound();
            lock.lock();
        }
        for (;;) {
            cv_.wait(lock, [&] { return wanted_ || stop_; });
            if (stop_) return;
            // A sync waits for a pause in the commits; a fold does not.
            while (!fold_ && !restart_ && !stop_ &&
                   cv_.wait_until(lock, std::min(lastCommit_ + quiet_, firstUnsynced_ + kSyncAtLeastEvery)) !=
                       std::cv_status::timeout) {
            }
            if (stop_) return;
            const bool fold = fold_ || restart_;
            const int mode = restart_ ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE;
            wanted_ = fold_ = restart_ = false;
            lock.unlock();
            if (!fold) {
                syncLog();
            } else {
                // PASSIVE (which syncs the log first) never waits for the game's thread: what it
                // cannot copy now waits for the next one. TRUNCATE, asked for while the game's
                // thread waits, empties the log.
                int logged = -1, folded = -1;
                if (sqlite3_wal_checkpoint_v2(db_, nullptr, mode, &logged, &folded) == SQLITE_OK && logged == folded)
                    startNextRound();
            }
            lock.lock();
            if (mode == SQLITE_CHECKPOINT_TRUNCATE) {
                ++restarts_;
                folded_.notify_all();
            }
        }
    }
    sqlite3* db_ = nullptr;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_, folded_;
    uint64_t restarts_ = 0;
    bool wanted_ = false, fold_ = false, restart_ = false, stop_ = false;
    std::chrono::steady_clock::time_point lastCommit_, firstUnsynced_;
    const std::chrono::milliseconds quiet_, startLogAfter_;
};

struct PreferenceStore::Db {
    sqlite3* handle = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    std::unique_ptr<Checkpointer> checkpointer;
    bool mustFold = false;

    // Before a commit: the log has grown too long to take more.
    void foldIfTooLong() {
        if (!mustFold) return;
        mustFold = false;
        if (checkpointer) checkpointer->foldAndWait();
    }

    ~Db() {
        checkpointer.reset();  // before the last connection closes and folds what is left
        for (auto* s : {upsert, begin, commit, rollback}) sqlite3_finalize(s);
        sqlite3_close_v2(handle);
    }
    std::string reason() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }

    // Called by SQLite after each commit on the game's connection.
    static int walGrew(void* self, sqlite3*, const char*, int pages) {
        auto* db = static_cast<Db*>(self);
        if (db->checkpointer) db->checkpointer->request(pages >= kCheckpointPages);
        // Commits faster than the disk takes them never let a checkpoint catch up with the
        // log's end, which is what lets the log start over: the next commit waits for a fold.
        if (pages >= kLogPagesAtMost) db->mustFold = true;
        return SQLITE_OK;
    }
};

// Runs one prepared statement to the end; false (with the reason in the handle) on failure.
bool PreferenceStore::run(sqlite3_stmt* stmt) {
    ++statements_;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

bool PreferenceStore::exec(const char* sql) {
    ++statements_;
    return sqlite3_exec(db_->handle, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

PreferenceStore::PreferenceStore(const std::filesystem::path& file, StoreOptions options)
    : file_(file), options_(std::move(options)) {
    if (!file_.empty()) open();
}

PreferenceStore::~PreferenceStore() = default;

void PreferenceStore::open() {
    const std::string name = file_.string();
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) {
            Log::inputError("preference store " + name + ": cannot create folder " + file_.parent_path().string() + ": " +
                       ec.message() + "; changes will not be saved");
            return;
        }
    }
    removeStaleBuilds();

    // An existing file is first looked at read-only, so nothing is written into a file
    // that turns out not to be ours (closing a writer would fold a journal into it).
    bool present = std::filesystem::exists(std::filesystem::symlink_status(file_, ec));
    if (present && openOnce()) return;
    if (present) {
        std::string damage;
        Found found = inspect(damage);
        if (found == Found::HotJournal) {
            // A writer was killed mid-transaction: opening for writing rolls it back, as
            // SQLite is meant to recover. Then the file is looked at afresh.
            if (!rollBackJournal()) return;
            found = inspect(damage);
            if (found == Found::HotJournal) {
                Log::inputError("preference store " + name +
                           ": its unfinished transaction could not be rolled back; the file is left as it is and "
                           "changes will not be saved");
                values_.clear();
                db_.reset();
                return;
            }
        }
        if (found == Found::ReadOnlyFolder) found = inspect(damage, Look::Immutable);
        switch (found) {
        case Found::Store: break;
        case Found::ReadOnlyFolder:
        case Found::HotJournal:
        case Found::Unusable: return;  // already reported, the file is left alone
        case Found::Empty: present = false; break;  // nothing to keep: replaced by a new store
        case Found::Damaged:
            db_.reset();
            values_.clear();
            if (!setAsideDamaged(damage)) return;
            present = false;
            break;
        }
        db_.reset();
    }
    if (!present && !createFresh()) return;
    if (present) {
        // A save that can be read but not written is played as it is, for this run only.
        std::string why;
        if (::access(file_.c_str(), W_OK) != 0) why = "the file is read-only";
        else if (!folderWritable(file_)) why = "its folder is read-only";
        if (!why.empty()) return keepReadOnly(why);
    }
    openForWriting();
}

void PreferenceStore::keepReadOnly(const std::string& why) {
    db_.reset();
    readOnly_ = true;
    Log::inputWarning("preference store " + file_.string() + " cannot be written (" + why +
                 "); loaded it read-only: changes will not be saved");
}

// The usual start: a store of ours, closed cleanly, that can be written. It is looked at and
// then written through one connection. Anything else (another file, a journal or log left
// beside it, damage, a file or folder that cannot be written) is left untouched here and
// looked at read-only first, as open() does; false then.
bool PreferenceStore::openOnce() {
    unsigned char header[100] = {};
    {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);  // never waits on a pipe
        if (fd < 0) return false;
        const ssize_t got = ::pread(fd, header, sizeof header, 0);
        ::close(fd);
        if (got != ssize_t(sizeof header)) return false;
    }
    const uint32_t appId = uint32_t(header[68]) << 24 | uint32_t(header[69]) << 16 | uint32_t(header[70]) << 8 | header[71];
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || appId != uint32_t(kApplicationId)) return false;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(withSuffix(file_, "-journal"), ec))) return false;
    const auto log = std::filesystem::file_size(withSuffix(file_, "-wal"), ec);
    if (!ec && log > 0) return false;
    if (::access(file_.c_str(), W_OK) != 0 || !folderWritable(file_)) return false;
    std::string damage;
    if (inspect(damage, Look::Writable) != Found::Store) {
        db_.reset();
        values_.clear();
        return false;
    }
    sqlite3_extended_result_codes(db_->handle, 0);  // as a writer opened on its own
    setUpForWriting();
    return true;
}

void PreferenceStore::openForWriting() {
    const std::string name = file_.string();
    auto fail = [&](const std::string& why) {
        Log::inputError("preference store " + name + ": " + why + "; changes will not be saved");
        db_.reset();
    };
    db_ = std::make_unique<Db>();
    if (sqlite3_open_v2(name.c_str(), &db_->handle, SQLITE_OPEN_READWRITE, vfs()) != SQLITE_OK)
        return fail("cannot open it for writing: " + db_->reason());
    setUpForWriting();
}

// The connection in db_ becomes the store's writer: the log, its thread and the statements.
void PreferenceStore::setUpForWriting() {
    const std::string name = file_.string();
    auto fail = [&](const std::string& why) {
        Log::inputError("preference store " + name + ": " + why + "; changes will not be saved");
        db_.reset();
    };
    if (sqlite3_db_readonly(db_->handle, "main") == 1) return keepReadOnly("SQLite opened it read-only");
    sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);

    // WAL keeps the file readable while a commit is in progress and commits atomically. With
    // NORMAL a commit is not synced: it survives a killed process at once and a power cut from
    // the next checkpoint on; a cut before that loses the newest commits whole, never half.
    std::string mode;
    sqlite3_stmt* s = nullptr;
    ++statements_;
    if (sqlite3_prepare_v2(db_->handle, "PRAGMA journal_mode=WAL", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        if (auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0))) mode = t;
    sqlite3_finalize(s);
    if (mode != "wal")
        Log::inputWarning("preference store " + name + ": cannot switch to write-ahead logging: " + db_->reason());
    exec(options_.sync == StoreSync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    if (mode == "wal") {
        auto cp = std::make_unique<Checkpointer>(name, vfs(), options_);
        if (cp->running()) {
            exec("PRAGMA wal_autocheckpoint=0");
            db_->checkpointer = std::move(cp);
            sqlite3_wal_hook(db_->handle, &Db::walGrew, db_.get());
        }
    }

    const char* sql[] = {"INSERT OR REPLACE INTO prefs(key, kind, ival, sval) VALUES(?1, ?2, ?3, ?4)",
                         "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK"};
    sqlite3_stmt** out[] = {&db_->upsert, &db_->begin, &db_->commit, &db_->rollback};
    for (int i = 0; i < 4; ++i)
        if (sqlite3_prepare_v3(db_->handle, sql[i], -1, SQLITE_PREPARE_PERSISTENT, out[i], nullptr) != SQLITE_OK)
            return fail(db_->reason());
}

// A new store is built under a name of its own, synced and then renamed into place, so
// a kill at any point leaves either no store or a complete empty one.
bool PreferenceStore::createFresh() {
    const std::string name = file_.string();
    const std::filesystem::path build = buildName(::getpid());
    const std::string buildPath = build.string();
    auto fail = [&](const std::string& why) {
        Log::inputError("preference store " + name + ": cannot set it up: " + why + "; changes will not be saved");
        std::error_code ec;
        std::filesystem::remove(build, ec);
        for (auto sfx : kSidecars) std::filesystem::remove(withSuffix(build, sfx), ec);
        return false;
    };
    {
        std::error_code ec;
        std::filesystem::remove(build, ec);
        for (auto sfx : kSidecars) std::filesystem::remove(withSuffix(build, sfx), ec);
    }
    Db db;
    if (sqlite3_open_v2(buildPath.c_str(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs()) !=
        SQLITE_OK)
        return fail(db.reason());
    const std::string init = "PRAGMA synchronous=FULL;"
                             "BEGIN IMMEDIATE;"
                             "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL,"
                             " ival INTEGER, sval TEXT);"
                             "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
                             "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";"
                             "COMMIT;"
                             "PRAGMA journal_mode=WAL;";
    ++statements_;
    if (sqlite3_exec(db.handle, init.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return fail(db.reason());
    // Closing the only connection folds the log into the file and removes it.
    if (sqlite3_close(db.handle) != SQLITE_OK) return fail(db.reason());
    db.handle = nullptr;

    std::string why;
    if (!syncPath(build, why)) return fail(why);
    std::error_code ec;
    std::filesystem::rename(build, file_, ec);
    if (ec) return fail("cannot rename " + buildPath + " to " + name + ": " + ec.message());
    if (!syncPath(file_.has_parent_path() ? file_.parent_path() : std::filesystem::path("."), why))
        Log::inputWarning("preference store " + name + ": " + why);
    return true;
}

std::filesystem::path PreferenceStore::buildName(long pid) const {
    return withSuffix(file_, ".new-" + std::to_string(pid));
}

// A build left by a copy that was killed while creating its store is of no use to anyone.
void PreferenceStore::removeStaleBuilds() {
    std::error_code ec;
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    const std::string prefix = file_.filename().string() + ".new-";
    std::vector<std::filesystem::path> stale;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        if (leaf.compare(0, prefix.size(), prefix) != 0) continue;
        long pid = 0;
        auto [end, err] = std::from_chars(leaf.data() + prefix.size(), leaf.data() + leaf.size(), pid);
        if (err != std::errc{} || end == leaf.data() + prefix.size()) continue;
        if (pid == ::getpid() || (pid > 0 && ::kill(pid_t(pid), 0) == 0) || errno != ESRCH) continue;
        stale.push_back(it->path());
    }
    for (auto& p : stale) std::filesystem::remove(p, ec);
}

bool PreferenceStore::rollBackJournal() {
    const std::string name = file_.string();
    Db db;
    int rc = sqlite3_open_v2(name.c_str(), &db.handle, SQLITE_OPEN_READWRITE, vfs());
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db.handle, kBusyTimeoutMs);
        // The first read takes the shared lock, which plays the journal back.
        rc = sqlite3_exec(db.handle, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK && !sqlite3_db_readonly(db.handle, "main")) {
        Log::info("preference store " + name + ": rolled back the transaction a stopped run left unfinished");
        return true;
    }
    Log::inputError("preference store " + name + ": has an unfinished transaction that cannot be rolled back here (" +
               (rc == SQLITE_OK ? std::string("the file is read-only") : db.reason()) +
               "); the file is left as it is and changes will not be saved");
    values_.clear();
    db_.reset();
    return false;
}

// Opens the existing file and loads it. Unusable: it cannot be read for a reason that is
// not damage (reported, left untouched). Damaged: `damage` says why it is not a store.
// Writable: the same look through a connection that may write later, for openOnce(); it
// reports nothing, as anything but a store is looked at again read-only.
PreferenceStore::Found PreferenceStore::inspect(std::string& damage, Look look) {
    const std::string name = file_.string();
    const bool immutable = look == Look::Immutable, quiet = look == Look::Writable;
    db_ = std::make_unique<Db>();
    int rc = immutable ? sqlite3_open_v2(immutableUri(file_).c_str(), &db_->handle,
                                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs())
             : quiet   ? sqlite3_open_v2(name.c_str(), &db_->handle, SQLITE_OPEN_READWRITE, vfs())
                       : sqlite3_open_v2(name.c_str(), &db_->handle, SQLITE_OPEN_READONLY, vfs());
    sqlite3_extended_result_codes(db_->handle, 1);
    auto unusable = [&](int code) {
        if (quiet) return Found::Unusable;
        if (code == SQLITE_READONLY_ROLLBACK) {
            db_.reset();
            values_.clear();
            return Found::HotJournal;
        }
        // A write-ahead store in a folder where its shared-memory file cannot be made. With
        // no log beside it the file alone is the whole store, and it can be read as it stands.
        const int primary = code & 0xff;
        std::error_code ec;
        const auto wal = std::filesystem::file_size(withSuffix(file_, "-wal"), ec);
        if (!immutable && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) && !folderWritable(file_) &&
            (ec || wal == 0)) {
            db_.reset();
            values_.clear();
            return Found::ReadOnlyFolder;
        }
        if (isDamage(code)) {
            damage = db_->reason();
            return Found::Damaged;
        }
        Log::inputError("preference store " + name + ": cannot read it: " + db_->reason() +
                   "; the file is left as it is and changes will not be saved");
        db_.reset();
        values_.clear();
        return Found::Unusable;
    };
    if (rc != SQLITE_OK) return unusable(rc);
    sqlite3_busy_timeout(db_->handle, kBusyTimeoutMs);

    // quick_check answers "ok" or lists the problems found.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db_->handle, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return unusable(rc);
    ++statements_;
    std::string problems;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string line = text ? text : "";
        if (line != "ok") problems += (problems.empty() ? "" : "; ") + line;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return unusable(rc);
    if (!problems.empty()) {
        damage = "integrity check failed: " + problems;
        return Found::Damaged;
    }

    auto single = [&](const char* sql, int64_t& out) {
        sqlite3_stmt* s = nullptr;
        int r = sqlite3_prepare_v2(db_->handle, sql, -1, &s, nullptr);
        ++statements_;
        if (r == SQLITE_OK && (r = sqlite3_step(s)) == SQLITE_ROW) {
            out = sqlite3_column_int64(s, 0);
            r = SQLITE_DONE;
        }
        sqlite3_finalize(s);
        return r;
    };
    int64_t appId = 0, tables = 0;
    if ((rc = single("PRAGMA application_id", appId)) != SQLITE_DONE) return unusable(rc);
    if ((rc = single("SELECT count(*) FROM sqlite_schema", tables)) != SQLITE_DONE) return unusable(rc);
    if (appId == 0 && tables == 0) {
        // An empty database (a zero-length file, say): nothing to keep, set it up in place.
        db_.reset();
        return Found::Empty;
    }
    if (appId != kApplicationId) {
        damage = "not a preference store (application id " + std::to_string(appId) + ", " +
                 std::to_string(tables) + " schema entries)";
        return Found::Damaged;
    }

    std::vector<std::string> skipped;  // reported once the look is sure to stand
    rc = sqlite3_prepare_v2(db_->handle, "SELECT key, kind, ival, sval FROM prefs", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        if (rc == SQLITE_ERROR) {
            damage = "preference table unreadable: " + db_->reason();
            return Found::Damaged;
        }
        return unusable(rc);
    }
    ++statements_;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        std::string key(k ? k : "", size_t(sqlite3_column_bytes(stmt, 0)));
        int64_t kind = sqlite3_column_int64(stmt, 1);
        // A row the game could not have written is skipped (and kept in the file).
        auto skip = [&](const std::string& why) {
            const std::string line = "preference store " + name + ": skipped key \"" + key + "\": " + why;
            if (quiet) skipped.push_back(line);
            else Log::inputWarning(line);
        };
        if (kind == kInt) {
            int64_t v = sqlite3_column_int64(stmt, 2);
            if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER || v < INT32_MIN || v > INT32_MAX)
                skip("not a 32-bit integer");
            else
                values_[key] = int32_t(v);
        } else if (kind == kString) {
            if (sqlite3_column_type(stmt, 3) == SQLITE_NULL) {
                skip("string value missing");
            } else {
                auto* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
                values_[key] = std::string(s ? s : "", size_t(sqlite3_column_bytes(stmt, 3)));
            }
        } else {
            skip("unknown kind " + std::to_string(kind));
        }
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        values_.clear();
        return unusable(rc);
    }
    for (const std::string& line : skipped) Log::inputWarning(line);
    return Found::Store;
}

// Moves the file (and any journal beside it) to "<file>.damaged-<time>", never over
// anything that is there. False when it could not be moved; then nothing is touched.
bool PreferenceStore::setAsideDamaged(const std::string& why) {
    const std::string stem = file_.string() + ".damaged-" + timestamp();
    std::filesystem::path aside = stem;
    for (int n = 2; anyExists(aside); ++n) aside = stem + "-" + std::to_string(n);

    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        Log::inputError("preference store " + file_.string() + " is damaged (" + why + ") and could not be moved to " +
                   aside.string() + ": " + ec.message() + "; the file is left as it is and changes will not be saved");
        return false;
    }
    // A journal left beside the old file belongs with it, not with the new store.
    for (auto s : kSidecars) {
        auto from = withSuffix(file_, s);
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::rename(from, withSuffix(aside, s), ec);
        if (ec) {
            Log::inputError("preference store " + file_.string() + ": could not move " + from.string() + " to " +
                       withSuffix(aside, s).string() + ": " + ec.message() + "; changes will not be saved");
            return false;
        }
    }
    setAside_ = aside;
    Log::inputWarning("preference store " + file_.string() + " is damaged (" + why + "); kept it as " + aside.string() +
                 " and started with an empty store");
    return true;
}

bool PreferenceStore::hasKey(std::string_view key) const {
    return pending_.find(key) != pending_.end() || values_.find(key) != values_.end();
}

const PrefValue* PreferenceStore::find(std::string_view key) const {
    if (auto it = pending_.find(key); it != pending_.end()) return &it->second;
    if (auto it = values_.find(key); it != values_.end()) return &it->second;
    return nullptr;
}

int32_t PreferenceStore::getInt(std::string_view key, int32_t fallback) const {
    const PrefValue* v = find(key);
    const int32_t* i = v ? std::get_if<int32_t>(v) : nullptr;
    return i ? *i : fallback;
}

std::string PreferenceStore::getString(std::string_view key) const {
    const PrefValue* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string();
}

void PreferenceStore::setInt(std::string_view key, int32_t value) { write(key, value); }

void PreferenceStore::setString(std::string_view key, std::string_view value) { write(key, std::string(value)); }

void PreferenceStore::write(std::string_view key, PrefValue v) {
    if (txDepth_ > 0) {
        pending_.insert_or_assign(std::string(key), std::move(v));
        return;
    }
    auto it = values_.insert_or_assign(std::string(key), std::move(v)).first;
    if (db_) db_->foldIfTooLong();
    if (db_ && save(it->first, it->second)) {
        if (onCommit) onCommit();
    } else if (db_) {
        Log::inputError("preference store " + file_.string() + ": could not save \"" + it->first + "\": " +
                        db_->reason() + "; the value is kept for this run only");
    }
}

bool PreferenceStore::save(const std::string& key, const PrefValue& v) {
    sqlite3_stmt* s = db_->upsert;
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
    if (auto* i = std::get_if<int32_t>(&v)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int(s, 3, *i);
        sqlite3_bind_null(s, 4);
    } else {
        const auto& str = std::get<std::string>(v);
        sqlite3_bind_int(s, 2, kString);
        sqlite3_bind_null(s, 3);
        sqlite3_bind_text(s, 4, str.data(), int(str.size()), SQLITE_STATIC);
    }
    return run(s);
}

void PreferenceStore::flush(const std::map<std::string, PrefValue, std::less<>>& changes) {
    if (!db_ || changes.empty()) return;
    db_->foldIfTooLong();
    if (changes.size() == 1) {
        auto& [key, v] = *changes.begin();
        if (save(key, v)) {
            if (onCommit) onCommit();
        } else {
            Log::inputError("preference store " + file_.string() + ": could not save \"" + key +
                            "\": " + db_->reason() + "; the value is kept for this run only");
        }
        return;
    }
    bool ok = run(db_->begin);
    for (auto it = changes.begin(); ok && it != changes.end(); ++it) ok = save(it->first, it->second);
    if (ok) ok = run(db_->commit);
    if (ok) {
        if (onCommit) onCommit();
        return;
    }
    std::string why = db_->reason();
    if (!sqlite3_get_autocommit(db_->handle)) run(db_->rollback);
    Log::inputError("preference store " + file_.string() + ": could not save " + std::to_string(changes.size()) +
               " changes: " + why + "; the values are kept for this run only");
}

void PreferenceStore::transaction(const std::function<void()>& writes) {
    // A nested call joins the outer one; if it throws, only its own writes are dropped.
    auto before = pending_;
    ++txDepth_;
    try {
        writes();
    } catch (...) {
        --txDepth_;
        pending_ = std::move(before);
        throw;
    }
    if (--txDepth_ > 0) return;
    auto changes = std::move(pending_);
    pending_.clear();
    for (auto& [key, v] : changes) values_.insert_or_assign(key, v);
    flush(changes);
}

}  // namespace ts
