#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace dorvane::platform {

// How much of a file other programs may keep using while we hold it open. On Windows this
// is the share mode of CreateFile; elsewhere files are not locked and both behave alike.
enum class ShareMode {
    ReadWrite,  // FILE_SHARE_READ | FILE_SHARE_WRITE: the mail client may keep the file open
    Exclusive,  // 0: the open fails while anybody else holds the file
};

// A mail file opened for reading only. Nothing in this program ever writes to a DBX file,
// and this class has no way to.
class ReadOnlyFile {
  public:
    // Throws PlatformError("Cannot open file <path>") when the file cannot be opened, or
    // the path names a directory.
    ReadOnlyFile(const std::string& path, ShareMode share);
    ~ReadOnlyFile();
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // The size as the file system tells it now; files we read may grow while we read them.
    std::uint64_t Size() const;
    // The size when the file was opened, without asking the system again.
    std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }

    // Reads up to buffer.size() bytes at offset; returns how many were read (fewer at the
    // end of the file, 0 past it or on a read error).
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const;

  private:
    void Close() noexcept;

#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    std::uint64_t sizeAtOpen_ = 0;
};

}  // namespace dorvane::platform
