/*
 * Makes a uniquely named folder and holds it open by descriptor, which the object owns and closes.
 * New files are created relative to that descriptor; the stored path serves error messages and
 * callers.
 */
#include "app/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ts {

PrivateFolder PrivateFolder::create(const std::filesystem::path& parent, const std::string& prefix) {
    // mkdtemp overwrites the six X's in place, so afterwards tmpl is the real path.
    std::string tmpl = (parent / (prefix + "XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot make a private folder in " + parent.string() + ": " + std::strerror(errno));
    int fd = ::open(tmpl.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + tmpl + ": " + std::strerror(errno));
    return PrivateFolder(tmpl, fd);
}

// The -1 keeps the moved-from object from closing the descriptor its new owner uses.
PrivateFolder::PrivateFolder(PrivateFolder&& o) noexcept : path_(std::move(o.path_)), fd_(o.fd_) { o.fd_ = -1; }

PrivateFolder::~PrivateFolder() {
    if (fd_ >= 0) ::close(fd_);
}

bool PrivateFolder::writeNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        error = "'" + name + "' is not a file name";
        return false;
    }
    std::string where = (path_ / name).string();
    // O_EXCL refuses a name already taken, even by a dangling link.
    int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + where + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // A write may be partial: if 4 of 10 bytes go out, the next starts at offset 4 with 6 left.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + where + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += size_t(n);
    }
    // Some write errors surface only at close, so success waits for it.
    if (::close(fd) != 0) {
        error = "cannot write " + where + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace ts
