// The saved game as the real program keeps it: one copy per data folder, and a store
// that outlives what happens to the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/file.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "Run.h"

using e2e::DataDir;

namespace {

// The status a copy must exit with when it finds its data folder held. Both tests on sharing a
// folder compare against it, so a copy that fails for some other reason is not taken for one
// turned away.
constexpr int kExitFolderInUse = 4;

// Builds the command line without running it, so the caller picks how: std::system, a thread or
// runUnprivileged. Output goes to NAME.out and NAME.err under `dir`, where collect() looks for
// them. Copies running at once need different names or they overwrite each other. A name may hold
// a folder ("out/play"), which must exist by then. `args` goes in as it is, so callers quote their
// own paths.
std::string shell(const DataDir& dir, const std::string& name, const std::string& args) {
    const auto out = dir.path() / (name + ".out"), err = dir.path() / (name + ".err");
    return std::string(TIGHTSPOT_BIN) + " " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
}

// Takes the raw wait status, not an exit code, with the name given to shell(). A program ended by
// a signal yields -1, which matches none of the expected codes. Call it only once the command has
// ended, since it reads the output files whole.
e2e::Result collect(const DataDir& dir, const std::string& name, int status) {
    e2e::Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = e2e::readFile(dir.path() / (name + ".out"));
    r.err = e2e::readFile(dir.path() / (name + ".err"));
    r.dumps = e2e::parseDumps(r.out);
    return r;
}

}  // namespace

// Three runs on one folder: the first saves 1250, the second tries to save 500 while the folder is
// locked, and the third must still read 1250.
TEST(SavedGame, ASecondCopyOnTheSameFolderIsTurnedAway) {
    DataDir dir;
    // A subfolder, so that the scripts and output files beside it can still be written once the
    // data folder itself is read-only.
    const auto data = dir.path() / "data";
    std::ofstream(dir.path() / "earn.txt") << "set-int TotalCash 1250\n";
    ASSERT_EQ(collect(dir, "first", std::system(shell(dir, "first", "--headless --data-dir '" + data.string() +
                                                                       "' --script '" +
                                                                       (dir.path() / "earn.txt").string() + "'")
                                                            .c_str()))
                  .exitCode,
              0);

    // Another copy holds the folder, as the running game does, and the folder is read-only.
    int fd = ::open(data.c_str(), O_RDONLY | O_DIRECTORY);
    // O_DIRECTORY makes this fail unless the first run created the folder.
    ASSERT_GE(fd, 0);
    // The lock belongs to this open of the folder and lasts until `fd` is closed. A lock tried
    // through another open conflicts with it, even from a child of this process. LOCK_NB makes a
    // folder that is already held fail here at once instead of hanging the test.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // A read-only folder alone would let the game start without saving, as
    // AReadOnlySaveIsPlayedAndLeftAsItIs shows. With both conditions present, being in use must
    // win.
    std::filesystem::permissions(data, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    std::ofstream(dir.path() / "stale.txt") << "set-int TotalCash 500\n";
    const std::string stale =
        "--headless --data-dir '" + data.string() + "' --script '" + (dir.path() / "stale.txt").string() + "'";
    auto r = collect(dir, "second", std::system(shell(dir, "second", stale).c_str()));
    EXPECT_EQ(r.exitCode, kExitFolderInUse) << r.err;
    EXPECT_NE(r.err.find(data.string() + " is in use by another copy of the game"), std::string::npos) << r.err;
    ::close(fd);
    // Write permission returns before the next run, which opens the store normally, and before the
    // temporary folder is emptied.
    std::filesystem::permissions(data, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);

    std::ofstream(dir.path() / "dump.txt") << "dump\n";
    r = collect(dir, "third", std::system(shell(dir, "third", "--headless --data-dir '" + data.string() +
                                                                  "' --script '" +
                                                                  (dir.path() / "dump.txt").string() + "'")
                                              .c_str()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dumps.at(0)["prefs"]["TotalCash"], 1250);
}

// How many of the six copies get to run depends on timing, so the test fixes no number. It asks
// that at least one runs, that the others are turned away with the right code, and that the store
// holds exactly the keys of those that ran.
TEST(SavedGame, CopiesStartedTogetherOnAnEmptyFolderLeaveOneSoundStore) {
    // The race can go differently each time, so it is run three times, each on a data folder that
    // does not exist yet.
    for (int trial = 0; trial < 3; ++trial) {
        DataDir dir;
        const auto data = dir.path() / "data";
        constexpr int kCopies = 6;
        std::vector<std::thread> copies;
        // Sized before the threads start and never resized: each thread writes only its own
        // element, so no lock is needed.
        std::vector<int> status(kCopies);
        for (int i = 0; i < kCopies; ++i) {
            // Each copy sets a key of its own, copy0 to copy5, so a lost write shows up as a
            // missing key.
            std::ofstream(dir.path() / ("s" + std::to_string(i) + ".txt"))
                << "set-int copy" << i << " 1\nwait 2\ndump\n";
            // `i` is captured by value because the loop goes on changing it. The rest is captured
            // by reference and outlives the threads, which are joined below.
            copies.emplace_back([&, i] {
                std::string name = "copy" + std::to_string(i);
                status[size_t(i)] = std::system(
                    shell(dir, name, "--headless --data-dir '" + data.string() + "' --script '" +
                                         (dir.path() / ("s" + std::to_string(i) + ".txt")).string() + "'")
                        .c_str());
            });
        }
        // Statuses and output files are complete only after the joins.
        for (auto& t : copies) t.join();
        int ran = 0;
        for (int i = 0; i < kCopies; ++i) {
            auto r = collect(dir, "copy" + std::to_string(i), status[size_t(i)]);
            if (r.exitCode == 0) {
                ++ran;
                EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
                EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.exitCode, kExitFolderInUse) << r.err;
            }
        }
        EXPECT_GE(ran, 1);
        // Every copy that ran wrote its key into the one store; nothing was set aside.
        std::ofstream(dir.path() / "dump.txt") << "dump\n";
        auto r = collect(dir, "check", std::system(shell(dir, "check", "--headless --data-dir '" + data.string() +
                                                                           "' --script '" +
                                                                           (dir.path() / "dump.txt").string() + "'")
                                                       .c_str()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        int keys = 0;
        // With two of the six turned away, `ran` is 4 and exactly four keys must be there.
        for (int i = 0; i < kCopies; ++i) keys += r.dumps.at(0)["prefs"].contains("copy" + std::to_string(i));
        EXPECT_EQ(keys, ran);
        for (auto& e : std::filesystem::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }
}

namespace {

// Runs a shell command as a user who cannot write what root's files deny (root itself
// writes anything, so as root the command runs as "nobody").
int runUnprivileged(const std::string& cmd) {
    // Returns the raw wait status, as std::system does, so collect() can decode it. A child that
    // cannot drop its rights exits with 126, and one that cannot start the shell with 127.
    pid_t pid = fork();
    if (pid == 0) {
        // The order matters: groups, then group id, then user id. Once the user id is given up,
        // the process may no longer change the other two.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit leaves without running the exit handlers or flushing
        // the buffers copied from the test process.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

// Each case saves a game normally, takes write permission away, then plays as a user bound by it.
// The change must show in that run's dump while the file on disk stays the same byte for byte.
TEST(SavedGame, AReadOnlySaveIsPlayedAndLeftAsItIs) {
    namespace fs = std::filesystem;
    // The cases differ in what is refused: writing the file itself, creating files beside it (as
    // SQLite does for its journal), or both.
    struct Case {
        const char* name;
        fs::perms file, folder;
    } cases[] = {
        {"read-only file", fs::perms(0444), fs::perms(0777)},
        {"read-only folder", fs::perms(0666), fs::perms(0555)},
        {"both", fs::perms(0444), fs::perms(0555)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataDir dir;
        const auto data = dir.path() / "data", out = dir.path() / "out";
        fs::permissions(dir.path(), fs::perms(0755));  // the other user passes through
        fs::create_directories(out);
        // The unprivileged shell opens the output files itself, so this folder must let everyone
        // create files.
        fs::permissions(out, fs::perms::all);
        std::ofstream(out / "earn.txt") << "set-int TotalCash 3000\nset-int level 20\n";
        ASSERT_EQ(collect(dir, "out/earn", std::system(shell(dir, "out/earn", "--headless --data-dir '" + data.string() +
                                                                                 "' --script '" +
                                                                                 (out / "earn.txt").string() + "'")
                                                                 .c_str()))
                      .exitCode,
                  0);
        // Read before the modes change, for the comparison at the end. Comparing bytes also
        // catches a rewrite that leaves the values alike.
        const std::string saved = e2e::readFile(data / "prefs.sqlite");
        fs::permissions(data / "prefs.sqlite", c.file);
        fs::permissions(data, c.folder);

        std::ofstream(out / "play.txt") << "set-int TotalCash 3250\ndump\n";
        auto r = collect(dir, "out/play",
                         runUnprivileged(shell(dir, "out/play", "--headless --data-dir '" + data.string() +
                                                                   "' --script '" + (out / "play.txt").string() + "'")));
        // Restored before the first ASSERT that could leave the test, or the temporary folder
        // could not be emptied.
        fs::permissions(data, fs::perms(0755));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("loaded it read-only: changes will not be saved"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err;
        ASSERT_EQ(r.dumps.size(), 1u);
        EXPECT_EQ(r.dumps[0]["storeReadOnly"], true);
        EXPECT_EQ(r.dumps[0]["prefs"]["TotalCash"], 3250);  // for this run
        // The saved 20 shows that the store was really read, not replaced by an empty one.
        EXPECT_EQ(r.dumps[0]["prefs"]["level"], 20);
        EXPECT_EQ(e2e::readFile(data / "prefs.sqlite"), saved);
        for (auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos) << e.path();
    }
}

namespace {

// nlohmann's dump() throws type_error on a string that is not valid UTF-8, so it serves as the
// check and its result is dropped.
bool validUtf8(const std::string& s) {
    try {
        (void)nlohmann::json(s).dump();
        return true;
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
}

}  // namespace

TEST(SavedGame, BytesThatAreNotUtf8NeverBreakADumpOrALogLine) {
    DataDir dir;
    const auto data = dir.path() / "data";
    // A saved string of stray bytes, then a store row with such a key the game cannot read.
    std::ofstream(dir.path() / "write.txt") << "set-string Name caf\xe9 \xff\xfe end\ndump\nframes 2\ndump\n";
    auto r = collect(dir, "write", std::system(shell(dir, "write", "--headless --data-dir '" + data.string() +
                                                                      "' --script '" +
                                                                      (dir.path() / "write.txt").string() + "'")
                                                   .c_str()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    // The bytes ef bf bd are the replacement character U+FFFD. The stray e9, ff and fe each become
    // one, and the text around them is kept.
    EXPECT_EQ(r.dumps[1]["prefs"]["Name"], "caf\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd end");

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    // The hex spells "Bad", the byte 80, then "A". The byte 80 cannot start a UTF-8 character, and
    // the cast keeps it as it is. The row names no columns, so it fits only while the table has
    // four.
    EXPECT_EQ(sqlite3_exec(db, "INSERT INTO prefs VALUES(CAST(X'4261648041' AS TEXT), 9, 1, NULL)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    std::ofstream(dir.path() / "read.txt") << "dump\n";
    r = collect(dir, "read", std::system(shell(dir, "read", "--headless --data-dir '" + data.string() +
                                                                "' --script '" + (dir.path() / "read.txt").string() +
                                                                "'")
                                             .c_str()));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_TRUE(validUtf8(r.err)) << r.err;
    bool named = false;
    // The log must spell the stray byte as the four characters \x80, which keeps the line valid
    // and still tells which key was meant.
    for (auto& l : r.dumps[0]["log"]) named |= l["text"].get<std::string>().find("\"Bad\\x80A\"") != std::string::npos;
    EXPECT_TRUE(named) << r.dumps[0]["log"];
}
