/*
 * Takes a non-blocking exclusive flock on a descriptor of the folder, so construction either holds
 * the lock or throws at once.
 */
#include "engine/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace ts {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    // Close-on-exec matters: a program started from here would otherwise inherit the descriptor
    // and keep the lock alive.
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("data folder " + folder.string() + ": cannot open it: " + std::strerror(errno));
    int rc;
    do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) return;
    // Saved first, as close() may overwrite errno; the destructor won't run after a throw, so the
    // descriptor is closed here.
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK)
        throw DataFolderInUse("data folder " + folder.string() +
                              " is in use by another copy of the game; close it first, or use another --data-dir");
    throw std::runtime_error("data folder " + folder.string() + ": cannot lock it: " + std::strerror(err));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ts
