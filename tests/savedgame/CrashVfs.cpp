/*
 * Stands between SQLite and the system's file layer, passing calls on while keeping an undo and
 * redo record of writes not yet synced. SQLite enters through xOpen, which wraps the real file in
 * a File; later calls on that file arrive through kIo. Writes, truncations, syncs and deletions
 * take the one lock in State, call event first, then forward the call and update the record under
 * that lock. When event reaches the armed count, writeImage builds the image from the folder and
 * the record. A test calls install, then arm before a run, and reads the results afterwards.
 */
#include "tests/savedgame/CrashVfs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace ts::test {

namespace {

constexpr int64_t kSector = 512;

// Holds both directions of one write: before and sizeBefore undo it, after replays it. before is
// shorter than after when the write reaches past the old end.
struct Write {
    int64_t offset;
    int64_t sizeBefore;  // the file's size before the write
    std::string before, after;
};

struct State {
    std::mutex m;
    sqlite3_vfs* real = nullptr;
    std::map<std::string, std::vector<Write>> unsynced;  // by path
    long events = 0, at = 0;
    bool crashed = false;
    fs::path folder, image;
    std::mt19937 rng;
    std::string error;
};

State& state() {
    static State s;
    return s;
}

bool isShm(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, "-shm") == 0; }

// pwrite may write less than asked, so the loop carries on from where it stopped. With n of 0 it
// succeeds at once, which undoing a pure append relies on.
bool pwriteAll(int fd, const char* data, size_t n, int64_t offset) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, data, n, off_t(offset));
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
        offset += w;
    }
    return true;
}

// The disk as the cut leaves it. Called with the lock held, before the event that crashes.
void writeImage(State& s) {
    std::error_code ec;
    fs::remove_all(s.image, ec);
    fs::create_directories(s.image, ec);
    for (auto& e : fs::directory_iterator(s.folder, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && !isShm(name)) fs::copy_file(e.path(), s.image / name, ec);
        if (ec) {
            s.error = "cannot copy " + e.path().string() + ": " + ec.message();
            return;
        }
    }
    std::uniform_int_distribution<int> fate(0, 2);
    for (auto& [path, writes] : s.unsynced) {
        const fs::path p(path);
        // Paths are compared as text, so arm needs the folder spelled as in the names SQLite
        // opens; otherwise its unsynced writes would stay in the image as if synced.
        if (p.parent_path() != s.folder || writes.empty()) continue;
        const fs::path copy = s.image / p.filename();
        if (!fs::exists(copy)) continue;
        int fd = ::open(copy.c_str(), O_RDWR);
        if (fd < 0) {
            s.error = "cannot open " + copy.string() + ": " + std::strerror(errno);
            return;
        }
        bool ok = true;
        // Back to what the last sync made lasting...
        for (auto w = writes.rbegin(); ok && w != writes.rend(); ++w) {
            // Newest first, because overlapping writes each saved the bytes left by the one
            // before; undoing oldest first would put back unsynced bytes.
            ok = pwriteAll(fd, w->before.data(), w->before.size(), w->offset);
            // A write that grew the file also needs the old length back. Writing 4096 bytes at 0
            // over a 1000-byte file saves 1000 bytes in before, and the cut to 1000 removes the
            // other 3096.
            if (ok && w->sizeBefore < w->offset + int64_t(w->after.size())) ok = ::ftruncate(fd, off_t(w->sizeBefore)) == 0;
        }
        // ...then what the cut let through of each write since.
        for (auto& w : writes) {
            if (!ok) break;
            switch (fate(s.rng)) {
            case 0: ok = pwriteAll(fd, w.after.data(), w.after.size(), w.offset); break;  // reached the disk
            case 1: break;                                                                 // lost
            default:                                                                       // torn
                for (int64_t at = w.offset; ok && at < w.offset + int64_t(w.after.size());) {
                    // Pieces end at sector boundaries of the file, not of the write. For 4096
                    // bytes at offset 4152 the first piece ends at (8 + 1) * 512 = 4608 and holds
                    // 456 bytes.
                    const int64_t end = std::min(w.offset + int64_t(w.after.size()), (at / kSector + 1) * kSector);
                    if (s.rng() & 1) ok = pwriteAll(fd, w.after.data() + (at - w.offset), size_t(end - at), at);
                    at = end;
                }
            }
        }
        ::close(fd);
        if (!ok) {
            s.error = "cannot write the image of " + copy.string();
            return;
        }
    }
}

// Counts one event; at the crash point, writes the image first. Lock held.
void event(State& s) {
    ++s.events;
    if (!s.crashed && s.at > 0 && s.events == s.at) {
        // Set even if writeImage then fails, so a caller has to look at lastError as well.
        // Counting goes on after the crash.
        s.crashed = true;
        writeImage(s);
    }
}

struct File {
    // Must stay first: SQLite holds the address of base, and self casts it back to File.
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;  // empty for temporary files
};

File* self(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real(sqlite3_file* f) { return self(f)->real; }
bool tracked(sqlite3_file* f) { return !self(f)->path->empty() && !isShm(*self(f)->path); }

int xClose(sqlite3_file* f) {
    int rc = real(f)->pMethods->xClose(real(f));
    delete self(f)->path;
    return rc;
}
int xRead(sqlite3_file* f, void* out, int n, sqlite3_int64 off) { return real(f)->pMethods->xRead(real(f), out, n, off); }
int xWrite(sqlite3_file* f, const void* data, int n, sqlite3_int64 off) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    // Comes before the record is made, so the crashing write is absent from the image altogether.
    event(s);
    if (tracked(f)) {
        sqlite3_int64 size = 0;
        real(f)->pMethods->xFileSize(real(f), &size);
        Write w{off, size, {}, std::string(static_cast<const char*>(data), size_t(n))};
        if (off < size) {
            w.before.resize(size_t(std::min<sqlite3_int64>(n, size - off)));
            real(f)->pMethods->xRead(real(f), w.before.data(), int(w.before.size()), off);
        }
        s.unsynced[*self(f)->path].push_back(std::move(w));
    }
    // Forwarded with the lock still held, so no other thread can take an image between the record
    // and the write itself.
    return real(f)->pMethods->xWrite(real(f), data, n, off);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    event(s);
    // Undoing older writes after a truncation could put bytes back beyond the new end, so the
    // record starts afresh.
    if (tracked(f)) s.unsynced.erase(*self(f)->path);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    event(s);
    int rc = real(f)->pMethods->xSync(real(f), flags);
    // Cleared only on success, so writes stay at risk after a failed sync. A crash on this event
    // comes before the sync and puts them at risk too.
    if (rc == SQLITE_OK && tracked(f)) s.unsynced.erase(*self(f)->path);
    return rc;
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

// Version 2: shared memory for the write-ahead log, but no memory-mapped reads.
const sqlite3_io_methods kIo = {2,        xClose,      xRead,        xWrite,   xTruncate,
                                xSync,    xFileSize,   xLock,        xUnlock,  xCheckReservedLock,
                                xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                xShmBarrier, xShmUnmap, nullptr, nullptr};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = self(f);
    // The real VFS's file object sits directly behind File, in the szOsFile bytes that install
    // asks SQLite for.
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->path = new std::string(name ? name : "");
    int rc = state().real->xOpen(state().real, name, file->real, flags, outFlags);
    file->base.pMethods = file->real->pMethods ? &kIo : nullptr;
    // With no methods set SQLite does not call xClose, so path must be freed here; with them set,
    // even a failed open is ended by xClose.
    if (!file->base.pMethods) delete file->path;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    event(s);
    // Without this, a new file of the same name would have the deleted file's writes undone in it.
    s.unsynced.erase(name);
    return s.real->xDelete(s.real, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
    return state().real->xAccess(state().real, name, flags, out);
}
int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return state().real->xFullPathname(state().real, name, n, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return state().real->xDlOpen(state().real, name); }
void xDlError(sqlite3_vfs*, int n, char* out) { state().real->xDlError(state().real, n, out); }
void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return state().real->xDlSym(state().real, h, sym); }
void xDlClose(sqlite3_vfs*, void* h) { state().real->xDlClose(state().real, h); }
int xRandomness(sqlite3_vfs*, int n, char* out) { return state().real->xRandomness(state().real, n, out); }
int xSleep(sqlite3_vfs*, int us) { return state().real->xSleep(state().real, us); }
int xCurrentTime(sqlite3_vfs*, double* out) { return state().real->xCurrentTime(state().real, out); }
int xGetLastError(sqlite3_vfs*, int n, char* out) { return state().real->xGetLastError(state().real, n, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return state().real->xCurrentTimeInt64(state().real, out);
}

}  // namespace

void CrashVfs::install() {
    // The initialiser of a local static runs once even with several threads. vfs is static too,
    // because SQLite keeps the pointer after registration.
    static bool done = [] {
        static sqlite3_vfs vfs{};
        State& s = state();
        s.real = sqlite3_vfs_find(nullptr);
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(File)) + s.real->szOsFile;
        vfs.mxPathname = s.real->mxPathname;
        vfs.zName = kName;
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        vfs.xAccess = xAccess;
        vfs.xFullPathname = xFullPathname;
        vfs.xDlOpen = xDlOpen;
        vfs.xDlError = xDlError;
        vfs.xDlSym = xDlSym;
        vfs.xDlClose = xDlClose;
        vfs.xRandomness = xRandomness;
        vfs.xSleep = xSleep;
        vfs.xCurrentTime = xCurrentTime;
        vfs.xGetLastError = xGetLastError;
        vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
        return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    }();
    (void)done;
}

// Call it between runs: clearing the record makes earlier writes count as lasting. With at of 3,
// two events go through and the image is taken just before the third. With 0 events are still
// counted, which gives a test the range to draw a crash point from.
void CrashVfs::arm(long at, const fs::path& folder, const fs::path& image, uint32_t seed) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.m);
    s.unsynced.clear();
    s.events = 0;
    s.at = at;
    s.crashed = false;
    s.folder = folder;
    s.image = image;
    s.rng.seed(seed);
    s.error.clear();
}

long CrashVfs::events() {
    std::lock_guard<std::mutex> lock(state().m);
    return state().events;
}

bool CrashVfs::crashed() {
    std::lock_guard<std::mutex> lock(state().m);
    return state().crashed;
}

std::string CrashVfs::lastError() {
    std::lock_guard<std::mutex> lock(state().m);
    return state().error;
}

}  // namespace ts::test
