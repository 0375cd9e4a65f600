#pragma once
// A fresh folder that only this user can enter (made by mkdtemp, so its name cannot be
// guessed or taken first), and new files in it: a file is never written through a
// symbolic link or over one that already exists.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ts {

class PrivateFolder {
public:
    // Makes PARENT/PREFIXxxxxxx with mode 0700. Throws std::runtime_error naming the
    // folder and the reason.
    static PrivateFolder create(const std::filesystem::path& parent, const std::string& prefix);
    PrivateFolder(PrivateFolder&& o) noexcept;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    ~PrivateFolder();  // the folder and its files stay

    const std::filesystem::path& path() const { return path_; }
    // Creates the new file `name` (one path component) holding `bytes`. False, with the
    // reason, when the name is taken (by a file or a link) or the file cannot be written.
    bool writeNew(const std::string& name, const std::vector<uint8_t>& bytes, std::string& error) const;

private:
    PrivateFolder(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;  // the folder itself, so files land in it even if its path is swapped
};

}  // namespace ts
