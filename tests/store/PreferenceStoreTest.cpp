/*
 * Drives PreferenceStore against real SQLite files in a temporary folder and checks what a
 * reopened store sees. The usual path is to write through one store, let its scope close it, then
 * open a second store or a plain SQLite connection on the same file and compare. Separate SQLite
 * connections plant odd rows, hold the write lock or catch a file in mid-transaction. Log lines
 * are checked as well, and taking them empties the capture, so tests that provoke messages during
 * setup drain it just before the step they measure.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <stdexcept>

#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"
#include "tests/support/TempDir.h"

using namespace ts;
namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, PrefValue, std::less<>>;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to callers.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content. The parent folder must exist already, since a failed open is not
// reported here.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs statements through a connection of its own, beside whatever store has the file open. The
// ASSERT leaves only this helper when the open fails; the calling test carries on, marked as
// failed.
void sql(const fs::path& db, const char* statements) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.string().c_str(), &h), SQLITE_OK);
    // A store open on the file may be syncing or folding its log on its own thread.
    sqlite3_busy_timeout(h, 10000);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, statements, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

// GoogleTest builds a new fixture for each test, so each starts in its own folder. The members
// initialise in order: dir needs tmp, and file needs dir.
struct StoreTest : ::testing::Test {
    test::TempDir tmp;
    fs::path dir = tmp.path();
    fs::path file = dir / "prefs.sqlite";

    struct Logged {
        std::vector<std::string> warnings, errors;
    };
    // The log lines written since the last call.
    static Logged logged() {
        // Lines of other levels are taken and dropped too, so a second call sees only what came
        // after this one.
        Logged out;
        for (auto& l : LogCapture::take()) {
            if (l.level == "warning") out.warnings.push_back(l.text);
            if (l.level == "error") out.errors.push_back(l.text);
        }
        return out;
    }
};

}  // namespace

TEST_F(StoreTest, ValuesSurviveReopenWithTheirKinds) {
    // A folder that does not exist yet, and keys that would break hand-built SQL.
    file = dir / "new" / "deeper" / "prefs.sqlite";
    // The lengths 7 and 3 are given because a plain C string would end at the embedded zero byte,
    // turning "nul\0key" into "nul".
    const Values expected = {
        {"TotalCash", int32_t(1250)},
        {"Min", INT32_MIN},
        {"Max", INT32_MAX},
        {"PlayerName", std::string("Zoë \"Z\" O'Neil")},
        {"Empty", std::string()},
        {std::string("nul\0key", 7), std::string("a\0b", 3)},
        {"x'); DROP TABLE prefs;--", int32_t(7)},
        {"WasInt", std::string("now a string")},
        {"WasString", int32_t(-3)},
    };
    {
        PreferenceStore store(file);
        // These keys start with the opposite kind, so the loop below has to change a stored row's
        // kind as well as its value.
        store.setInt("WasInt", 5);
        store.setString("WasString", "five");
        store.setInt("TotalCash", 1);
        for (auto& [key, v] : expected) {
            if (auto* i = std::get_if<int32_t>(&v)) store.setInt(key, *i);
            else store.setString(key, std::get<std::string>(v));
        }
        // Compares the values held in memory; the same comparison after the reopen below covers
        // what reached the disk.
        EXPECT_EQ(store.values(), expected);
    }
    PreferenceStore again(file);
    EXPECT_TRUE(again.setAside().empty());
    EXPECT_EQ(again.values(), expected);
    // Asking for the other kind gives the fallback, not a conversion.
    EXPECT_EQ(again.getInt("WasInt", -1), -1);
    EXPECT_EQ(again.getString("WasString"), "");
    // A fallback is only returned, not stored: the key is still absent afterwards.
    EXPECT_EQ(again.getInt("Missing", 42), 42);
    EXPECT_FALSE(again.hasKey("Missing"));
    auto log = logged();
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_TRUE(log.errors.empty());
}

// Takes the statement counter before and after 100 rounds of reads. Reads of the wrong kind and of
// an absent key are included, since a miss must not fall through to SQL either.
TEST_F(StoreTest, ReadsRunNoStatements) {
    PreferenceStore store(file);
    store.setInt("TotalCash", 10);
    store.setString("Name", "n");
    const uint64_t before = store.statementsRun();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(store.getInt("TotalCash"), 10);
        EXPECT_EQ(store.getString("Name"), "n");
        EXPECT_EQ(store.getInt("Name", 3), 3);
        EXPECT_FALSE(store.hasKey("Absent"));
    }
    EXPECT_EQ(store.statementsRun(), before);
    // Shows that the counter does move on a write; without this, a counter stuck at one value
    // would pass the check above.
    store.setInt("TotalCash", 11);
    EXPECT_GT(store.statementsRun(), before);
}

TEST_F(StoreTest, RunThatChangesNothingLeavesTheFileUntouched) {
    {
        PreferenceStore store(file);
        store.setInt("TotalCash", 10);
    }
    // Read after the first store has closed, so the bytes and the time are those of a finished
    // file.
    const std::string bytes = readBytes(file);
    const auto written = fs::last_write_time(file);
    StoreOptions later;
    later.startLogAfter = std::chrono::hours(1);  // the run ends before its log is started
    {
        PreferenceStore store(file, later);
        EXPECT_EQ(store.getInt("TotalCash"), 10);
    }
    // Content and time are both compared: a rewrite with identical bytes would show only in the
    // time.
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), written);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
    // A commit in such a run starts the log itself and outlives the run.
    {
        PreferenceStore store(file, later);
        store.setInt("TotalCash", 11);
    }
    EXPECT_EQ(PreferenceStore(file).getInt("TotalCash"), 11);
}

TEST_F(StoreTest, TransactionIsAllOrNothing) {
    {
        PreferenceStore store(file);
        store.setInt("TotalCash", 100);
        store.transaction([&] {
            // Reads inside a transaction see its own writes: 100 - 30 = 70 here, then 70 - 20 = 50
            // after the nested purchase.
            store.setInt("TotalCash", store.getInt("TotalCash") - 30);
            store.transaction([&] { store.setInt("Car3", 1); });  // joins the outer one
            store.setInt("TotalCash", store.getInt("TotalCash") - 20);
            // Nothing reaches the file until the outer transaction ends.
            PreferenceStore peek(file);
            // The second store reads the file, where the last committed value is still 100,
            // although the first store already holds 50 in memory.
            EXPECT_EQ(peek.getInt("TotalCash"), 100);
            EXPECT_FALSE(peek.hasKey("Car3"));
        });
        EXPECT_EQ(store.getInt("TotalCash"), 50);

        // The exception must both undo the writes in memory and reach the caller, so that a
        // refused purchase leaves the cash at 50 and does not pass unnoticed.
        EXPECT_THROW(store.transaction([&] {
            store.setInt("TotalCash", 0);
            store.setString("Owned", "all");
            throw std::runtime_error("purchase refused");
        }),
                     std::runtime_error);
        EXPECT_EQ(store.getInt("TotalCash"), 50);
        EXPECT_FALSE(store.hasKey("Owned"));

        // An inner throw caught by the outer body drops only the inner writes.
        store.transaction([&] {
            store.setInt("Level", 2);
            try {
                store.transaction([&] {
                    store.setInt("Level", 9);
                    store.setInt("Bonus", 1);
                    throw std::runtime_error("inner");
                });
            } catch (const std::runtime_error&) {
            }
            // The inner write of 9 is undone back to the outer transaction's own 2, not to the
            // state before the outer one, where Level did not exist.
            EXPECT_EQ(store.getInt("Level"), 2);
        });
        EXPECT_EQ(store.values(), (Values{{"TotalCash", 50}, {"Car3", 1}, {"Level", 2}}));
    }
    PreferenceStore again(file);
    EXPECT_EQ(again.values(), (Values{{"TotalCash", 50}, {"Car3", 1}, {"Level", 2}}));
}

TEST_F(StoreTest, RowsTheGameCannotHaveWrittenAreSkippedAndKept) {
    { PreferenceStore(file).setInt("Good", 1); }
    // Columns are key, kind, integer value, string value, with kind 0 for integers and 1 for
    // strings. 4294967296 is 2^32, which cut down to 32 bits would read as 0. SQLite keeps 'abc'
    // as text when it cannot convert it to a number.
    sql(file,
        "INSERT INTO prefs VALUES('TooBig', 0, 4294967296, NULL);"
        "INSERT INTO prefs VALUES('TextInInt', 0, 'abc', NULL);"
        "INSERT INTO prefs VALUES('NoString', 1, NULL, NULL);"
        "INSERT INTO prefs VALUES('OddKind', 7, 1, 'x');");
    // Empties the capture so that the four warnings counted below come from the open alone.
    LogCapture::take();
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.setAside().empty());
        EXPECT_EQ(store.values(), (Values{{"Good", 1}}));
        auto log = logged();
        ASSERT_EQ(log.warnings.size(), 4u);
        for (const char* key : {"TooBig", "TextInInt", "NoString", "OddKind"}) {
            bool named = false;
            // The key is looked for in quotes together with the file's path, so each warning tells
            // a maintainer which row in which file was skipped.
            for (auto& w : log.warnings)
                named |= w.find(file.string()) != std::string::npos && w.find(std::string("\"") + key + "\"") != std::string::npos;
            EXPECT_TRUE(named) << key;
        }
        store.setInt("Other", 2);
    }
    // Still in the file, untouched by the writes that followed.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT count(*) FROM prefs", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // Six rows: Good, the four odd ones and Other. The store's later write must not have cleared
    // out rows it could not read.
    EXPECT_EQ(sqlite3_column_int(st, 0), 6);
    sqlite3_finalize(st);
    sqlite3_close(h);
}

// A save in rollback-journal mode whose last transaction was cut off by a kill: the
// copies are taken while the writer holds its journal, with pages already in the file.
TEST_F(StoreTest, UnfinishedTransactionIsRolledBackNotSetAside) {
    {
        // 300 strings of 200 characters make about 60 KB, far more than the two-page cache set
        // below can hold.
        PreferenceStore store(file);
        store.setInt("TotalCash", 3000);
        store.setInt("level", 20);
        store.transaction([&] {
            for (int i = 0; i < 300; ++i) store.setString("car" + std::to_string(i), std::string(200, 'x'));
        });
    }
    const fs::path snap = dir / "snap";
    fs::create_directories(snap);
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &h), SQLITE_OK);
    // Leaving write-ahead mode brings in the rollback journal, and the tiny cache forces changed
    // pages into the file before any commit. Each string grows from 200 to 300 characters (150
    // bytes in hex), so many pages change. The transaction is left open on purpose.
    ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN;"
                              "UPDATE prefs SET sval=hex(randomblob(150)) WHERE kind=1;"
                              "UPDATE prefs SET ival=0 WHERE key='TotalCash';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(fs::exists(file.string() + "-journal"));
    // The copies keep matching names, because SQLite finds a journal by the database's name plus
    // "-journal". Without it the half-written pages could not be rolled back.
    fs::copy_file(file, snap / "prefs.sqlite");
    fs::copy_file(file.string() + "-journal", snap / "prefs.sqlite-journal");
    // Closing rolls back the original; the copies keep the interrupted state.
    sqlite3_close(h);
    LogCapture::take();

    const fs::path killed = snap / "prefs.sqlite";
    {
        PreferenceStore store(killed);
        EXPECT_TRUE(store.setAside().empty());
        // The cut-off transaction had set this to 0, so 3000 shows that the journal was played
        // back.
        EXPECT_EQ(store.getInt("TotalCash"), 3000);
        EXPECT_EQ(store.getInt("level"), 20);
        EXPECT_EQ(store.getString("car299"), std::string(200, 'x'));
        auto log = logged();
        // The streamed text is evaluated only when the check fails, so the index is not used on an
        // empty list.
        EXPECT_TRUE(log.warnings.empty()) << log.warnings[0];
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
        store.setInt("TotalCash", 3250);
    }
    EXPECT_FALSE(fs::exists(killed.string() + "-journal"));
    EXPECT_EQ(PreferenceStore(killed).getInt("TotalCash"), 3250);
    // One entry means only the store itself: no journal, no write-ahead log and no copy set aside.
    EXPECT_EQ(std::distance(fs::directory_iterator(snap), fs::directory_iterator()), 1);
}

TEST_F(StoreTest, NewStoreAppearsWholeAndBuildsOfKilledRunsGo) {
    // What a copy killed while building its store leaves: a half-made build under a dead
    // process id. A live one's build (our parent's id stands in) is not touched.
    const fs::path dead = file.string() + ".new-999999999";
    // The parent process outlives this test, so its id is sure to belong to a running process,
    // while 999999999 lies above the largest id Linux hands out.
    const fs::path live = file.string() + ".new-" + std::to_string(getppid());
    writeBytes(dead, "SQLite format 3");
    writeBytes(dead.string() + "-journal", "partial");
    writeBytes(live, "in progress");
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.setAside().empty());
        EXPECT_TRUE(store.values().empty());
        store.setInt("TotalCash", 100);
    }
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(dead.string() + "-journal"));
    EXPECT_EQ(readBytes(live), "in progress");
    // The store builds under its own process id too, and that name must be gone once the file is
    // in place.
    EXPECT_FALSE(fs::exists(file.string() + ".new-" + std::to_string(getpid())));
    // The file is a store in write-ahead mode from its first moment on the disk.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(h, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_EQ(PreferenceStore(file).getInt("TotalCash"), 100);
}

// Commits only append to the log; a thread of the store's own folds it back into the file,
// so the log stays short however long the game runs.
TEST_F(StoreTest, LogIsFoldedBackWhileTheGameWrites) {
    const std::string text(300, 'v');
    uintmax_t longest = 0;
    {
        PreferenceStore store(file);
        for (int i = 0; i < 20000; ++i) {
            store.setString("key" + std::to_string(i % 500), text + std::to_string(i));
            // Samples the log after each thousandth commit (i = 999, 1999 and so on), 20 times in
            // all, so this is the largest size sampled rather than the true peak.
            if (i % 1000 == 999) longest = std::max(longest, fs::file_size(file.string() + "-wal"));
        }
    }
    // Back-to-back commits, faster than any game makes them: without folding, 20,000 commits
    // of two or three pages each would leave a log of over 200 MB.
    EXPECT_LT(longest, 16u << 20);
    EXPECT_FALSE(fs::exists(file.string() + "-wal"));  // the last connection folded the rest
    PreferenceStore again(file);
    EXPECT_EQ(again.values().size(), 500u);
    // Keys repeat every 500 writes, and 19999 % 500 = 499, so the very last write went to key499.
    EXPECT_EQ(again.getString("key499"), text + "19999");
    EXPECT_TRUE(logged().errors.empty());
}

// Each case plants a damaged file at `file`. Helper databases are built in `scratch`, so that
// their own side files do not land beside the file under test.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& scratch)> make;
};

// For each kind of damage, the bytes found at the path must survive unchanged under a new name,
// with their write-ahead log if there is one, while the store carries on empty and usable.
TEST_F(StoreTest, DamagedFileIsKeptAsideAndStoreStartsEmpty) {
    const DamageCase cases[] = {
        {"random bytes",
         [](const fs::path& f, const fs::path&) {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(8192, '\0');
             for (auto& c : bytes) c = char(rng());
             writeBytes(f, bytes);
         }},
        {"another program's database, its last commit still in the write-ahead log",
         [](const fs::path& f, const fs::path& scratch) {
             auto other = scratch / "scores.sqlite";
             sqlite3* h = nullptr;
             ASSERT_EQ(sqlite3_open(other.string().c_str(), &h), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL; CREATE TABLE scores(name TEXT, points INTEGER);"
                                       "INSERT INTO scores VALUES('a', 3);", nullptr, nullptr, nullptr), SQLITE_OK);
             // Copied while the connection is still open: closing the last one would fold the log
             // into the database and delete it, and the case would lose its log.
             fs::copy_file(other, f);
             fs::copy_file(other.string() + "-wal", f.string() + "-wal");
             sqlite3_close(h);
         }},
        {"a store with a page overwritten",
         [](const fs::path& f, const fs::path&) {
             {
                 PreferenceStore s(f);
                 for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::string bytes = readBytes(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Overwrites the second 4096-byte page from its 17th byte (offsets 4112 to 8191). The
             // first page stays whole, so the file still looks like a SQLite database and the
             // damage lies deeper in.
             std::fill(bytes.begin() + 4096 + 16, bytes.begin() + 2 * 4096, '\x5a');
             writeBytes(f, bytes);
         }},
        {"garbage with the write-ahead log of a later commit beside it",
         [](const fs::path& f, const fs::path& scratch) {
             auto other = scratch / "other.sqlite";
             PreferenceStore s(other);
             for (int i = 0; i < 400; ++i) s.setString("key" + std::to_string(i), std::string(40, 'v'));
             // Empties the log first, so the one copied below holds the change to key499's
             // neighbours' store made after this point rather than the 400 inserts.
             sql(other, "PRAGMA wal_checkpoint(TRUNCATE)");
             s.setString("key399", "changed");
             fs::copy_file(other.string() + "-wal", f.string() + "-wal");
             writeBytes(f, std::string(50000, 'x'));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stores from the previous round are closed by now, as they live inside the loop body.
        fs::remove_all(dir);
        fs::create_directories(dir / "scratch");
        c.make(file, dir / "scratch");
        // Taken before any store opens the file, because opening is the step that moves it.
        const std::string original = readBytes(file);
        const bool hadJournal = fs::exists(file.string() + "-wal");
        const std::string journal = hadJournal ? readBytes(file.string() + "-wal") : "";
        LogCapture::take();

        fs::path aside;
        {
            PreferenceStore store(file);
            aside = store.setAside();
            ASSERT_FALSE(aside.empty());
            const std::string prefix = file.string() + ".damaged-";
            ASSERT_EQ(aside.string().substr(0, prefix.size()), prefix);
            // The name ends in eight digits, a dash and six digits, with an optional counter: both
            // 20240131-120000 and 20240131-120000-2 match.
            EXPECT_TRUE(std::regex_match(aside.string().substr(prefix.size()), std::regex(R"(\d{8}-\d{6}(-\d+)?)")))
                << aside;
            EXPECT_EQ(readBytes(aside), original);
            if (hadJournal) {
                // SQLite pairs a log with its database by name, so the log has to move to the kept
                // file's name along with it.
                EXPECT_EQ(readBytes(aside.string() + "-wal"), journal);
            }
            EXPECT_TRUE(store.values().empty());
            auto log = logged();
            EXPECT_TRUE(log.errors.empty());
            ASSERT_EQ(log.warnings.size(), 1u);
            // The trailing space matters: the kept file's path begins with the original path, so
            // without it a warning naming only the kept file would pass.
            EXPECT_NE(log.warnings[0].find(file.string() + " "), std::string::npos) << log.warnings[0];
            EXPECT_NE(log.warnings[0].find(aside.string()), std::string::npos) << log.warnings[0];
            store.setInt("Fresh", 1);
        }
        // The new file is a sound store, and a second damage never overwrites the first.
        PreferenceStore reopened(file);
        EXPECT_TRUE(reopened.setAside().empty());
        EXPECT_EQ(reopened.values(), (Values{{"Fresh", 1}}));
        EXPECT_TRUE(logged().errors.empty());
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path first, second;
    // Two damaged files in quick succession may fall within the same second, where a time stamp
    // alone would give both the same name.
    writeBytes(file, "first damage, not a database at all......");
    { first = PreferenceStore(file).setAside(); }
    writeBytes(file, "second damage, not a database either.....");
    { second = PreferenceStore(file).setAside(); }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(readBytes(first), "first damage, not a database at all......");
    EXPECT_EQ(readBytes(second), "second damage, not a database either.....");
}

// Neither case counts as damage, so nothing may be set aside. The empty file becomes a working
// store; the folder cannot, and the store then works from memory only.
TEST_F(StoreTest, UnusableButUndamagedFilesAreLeftAlone) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool opensForWriting;
    };
    const Case cases[] = {
        {"zero-length file is set up in place", [](const fs::path& f) { writeBytes(f, ""); }, true},
        {"folder where the file should be",
         [](const fs::path& f) {
             fs::create_directories(f);
             writeBytes(f / "inside.txt", "keep");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        c.make(file);
        LogCapture::take();
        {
            PreferenceStore store(file);
            EXPECT_TRUE(store.setAside().empty());
            // Holds in both cases: with a folder in the way, the value is still readable for as
            // long as this store lives.
            store.setInt("A", 1);
            EXPECT_EQ(store.getInt("A"), 1);
        }
        // Taken after the store has closed, so messages from closing count as well.
        auto log = logged();
        EXPECT_TRUE(log.warnings.empty());
        if (c.opensForWriting) {
            EXPECT_TRUE(log.errors.empty());
            EXPECT_EQ(PreferenceStore(file).getInt("A"), 1);
        } else {
            // A single error covers the store's whole life, even though a write was attempted
            // after the failed open.
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].find(file.string()), std::string::npos) << log.errors[0];
            EXPECT_EQ(readBytes(file / "inside.txt"), "keep");
            // The folder is still the only entry, so no renamed copy and no leftover build lies
            // beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(StoreTest, FailedWriteIsLoggedAndKeptInMemory) {
    PreferenceStore store(file);
    store.setInt("Saved", 1);
    LogCapture::take();

    // Another connection holds the write lock, so every commit from the store fails.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
    // The store's own thread may be folding the log back just now: wait for it.
    sqlite3_busy_timeout(other, 10000);
    // In write-ahead mode this blocks other writers but not readers, and it is held until the
    // ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    store.setInt("Lost", 2);
    store.transaction([&] {
        store.setString("LostA", "a");
        store.setInt("LostB", 3);
    });
    EXPECT_EQ(store.getInt("Lost"), 2);
    EXPECT_EQ(store.getString("LostA"), "a");
    EXPECT_EQ(store.getInt("LostB"), 3);
    auto errors = logged().errors;
    // One error for each failed commit, not for each key: the single write gives one and the
    // two-key transaction gives the other.
    ASSERT_EQ(errors.size(), 2u);
    for (auto& e : errors) {
        EXPECT_NE(e.find(file.string()), std::string::npos) << e;
        EXPECT_NE(e.find("database is locked"), std::string::npos) << e;
    }

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Once the lock is gone the store writes again; what failed is not in the file.
    store.setInt("After", 4);
    EXPECT_TRUE(logged().errors.empty());
    // Only what was committed is in the file: the later save of After does not carry the three
    // failed values along.
    EXPECT_EQ(PreferenceStore(file).values(), (Values{{"Saved", 1}, {"After", 4}}));
}
