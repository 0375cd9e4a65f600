// The store opener on any file: it loads it, sets it aside as damaged or leaves it alone,
// never crashes, and what it leaves opens again without being set aside.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/LogCapture.h"
#include "engine/store/PreferenceStore.h"
#include "fuzz/Expect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    // A memory file system where there is one: syncs cost nothing there, and the fuzzer
    // tries a hundred times more files.
    static const fs::path dir = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
                                ("tightspot-fuzz-store-" + std::to_string(getpid()));
    static const bool quiet = (ts::LogCapture::setEchoLevel(3), true);
    (void)quiet;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.sqlite";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    {
        ts::PreferenceStore store(file);
        for (auto& [key, value] : store.values()) (void)store.hasKey(key);
        store.setInt("TotalCash", 1250);
        store.transaction([&] {
            store.setString("Reward", "cash");
            store.setInt("PlayerLock1", 1);
        });
        FUZZ_EXPECT(store.getInt("TotalCash") == 1250);
    }
    {
        ts::PreferenceStore again(file);
        FUZZ_EXPECT(again.setAside().empty());
    }
    ts::LogCapture::take();
    fs::remove_all(dir);
    return 0;
}
