#pragma once
// A SQLite VFS for tests that plays a power cut. It passes everything to the system's VFS
// and remembers, for every file, the writes made since its last sync, with the bytes they
// replaced. Writes, syncs, truncations and deletions are counted; at the event chosen as
// the crash point, before that event happens, it writes the disk as the cut leaves it into
// an image folder: every file of the store's folder as it was last synced, then each write
// since (oldest first) kept, lost, or torn (a random half of its 512-byte sectors kept).
// The run itself goes on untouched; the image is what a restart would find.
//
// Truncations and deletions count as lasting at once (SQLite syncs around them), and
// shared-memory files are left out of the image (SQLite rebuilds them).
#include <cstdint>
#include <filesystem>
#include <string>

namespace ts::test {

class CrashVfs {
public:
    static constexpr const char* kName = "crash";

    // Registers the VFS (once); it is never the default.
    static void install();
    // Crash at event `at` (counting from 1; 0: never), writing the image of `folder` into
    // `image`, with losses and tears drawn from `seed`. Counting starts again from 0.
    static void arm(long at, const std::filesystem::path& folder, const std::filesystem::path& image, uint32_t seed);
    static long events();     // counted since the last arm()
    static bool crashed();    // the image was written
    static std::string lastError();  // why an image could not be written, empty when it was
};

}  // namespace ts::test
