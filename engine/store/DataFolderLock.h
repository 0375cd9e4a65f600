#pragma once
// One running copy per data folder: an exclusive flock on the folder itself, held for the
// life of the object. It works on a read-only folder too, and the kernel lets it go when
// the process ends, however it ends.
#include <filesystem>
#include <stdexcept>

namespace ts {

// Another process holds the folder.
struct DataFolderInUse : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class DataFolderLock {
public:
    // Throws DataFolderInUse when another copy holds `folder`, std::runtime_error when the
    // folder cannot be opened or locked for another reason.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace ts
