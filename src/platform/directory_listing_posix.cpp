/*
 * Lists a directory on POSIX through a DIR stream opened from a descriptor, and asks about its
 * files relative to that descriptor with fstatat and openat, so each name is looked up only inside
 * the open directory. The constructor either sets handle_ or leaves it null with failure_ set, and
 * every method returns false or nothing on a null handle. No call follows a symbolic link: a link
 * lists as Other, its own size is given, and reading it yields nothing.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/directory_listing.h"

namespace dorvane::platform {

namespace {

DIR* Directory(void* handle) {
    return static_cast<DIR*>(handle);
}

DirectoryEntry::Kind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return DirectoryEntry::Kind::File;
    if (S_ISDIR(mode)) return DirectoryEntry::Kind::Directory;
    return DirectoryEntry::Kind::Other;
}

}  // namespace

DirectoryListing::DirectoryListing(const std::string& path) : path_(path) {
    // O_DIRECTORY makes the open fail for anything but a directory; once fdopendir succeeds the
    // DIR stream owns fd, and closedir in the destructor closes it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* directory = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (directory == nullptr) {
        // errno is read before close, which may change it.
        failure_ = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return;
    }
    handle_ = directory;
}

DirectoryListing::~DirectoryListing() {
    if (handle_ != nullptr) ::closedir(Directory(handle_));
}

bool DirectoryListing::Next(DirectoryEntry& entry) {
    if (handle_ == nullptr) return false;
    for (;;) {
        // readdir returns null both at the end and on an error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent* next = ::readdir(Directory(handle_));
        if (next == nullptr) {
            if (errno != 0) failure_ = std::strerror(errno);
            return false;
        }
        const char* name = next->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        entry.Name = name;
        // The listing itself tells the kind on most file systems; the others are asked.
        switch (next->d_type) {
            case DT_REG:
                entry.What = DirectoryEntry::Kind::File;
                break;
            case DT_DIR:
                entry.What = DirectoryEntry::Kind::Directory;
                break;
            // The kind is asked without following a link, so a link still lands on Other through
            // KindOf; an entry that cannot be asked is Other as well.
            case DT_UNKNOWN: {
                struct stat info {};
                const bool known =
                    ::fstatat(::dirfd(Directory(handle_)), name, &info, AT_SYMLINK_NOFOLLOW) == 0;
                entry.What = known ? KindOf(info.st_mode) : DirectoryEntry::Kind::Other;
                break;
            }
            default:
                entry.What = DirectoryEntry::Kind::Other;
                break;
        }
        return true;
    }
}

std::optional<std::uint64_t> DirectoryListing::FileSize(const std::string& name) const {
    if (handle_ == nullptr) return std::nullopt;
    struct stat info {};
    if (::fstatat(::dirfd(Directory(handle_)), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

std::optional<std::size_t> DirectoryListing::ReadStart(const std::string& name,
                                                       std::span<std::uint8_t> buffer) const {
    if (handle_ == nullptr) return std::nullopt;
    // O_NOFOLLOW makes the open of a symbolic link fail, so it yields nothing.
    const int fd = ::openat(::dirfd(Directory(handle_)), name.c_str(),
                            O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    std::size_t got = 0;
    // Reads until the buffer is full or pread reports end or error: a 100-byte file with a
    // 4096-byte buffer gives 100 then 0, and 100 is returned; bytes got before an error are kept.
    while (got < buffer.size()) {
        const ssize_t n =
            ::pread(fd, buffer.data() + got, buffer.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return got;
}

}  // namespace dorvane::platform
