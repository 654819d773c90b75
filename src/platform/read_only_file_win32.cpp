/*
 * Opens a mail file for reading on Windows with the share mode the caller chose, and reads it at
 * given offsets. Each read names its position in an OVERLAPPED record, so no file pointer is
 * shared between reads. Moves hand the handle over and leave the source null, so only one object
 * closes it.
 */
#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/platform_error.h"
#include "platform/read_only_file.h"
#include "platform/text_encoding.h"

namespace dorvane::platform {

ReadOnlyFile::ReadOnlyFile(const std::string& path, ShareMode share) {
    // CreateFileW refuses directories itself.
    const DWORD shareFlags =
        share == ShareMode::ReadWrite ? (FILE_SHARE_READ | FILE_SHARE_WRITE) : 0;
    HANDLE file = ::CreateFileW(WideFromSystem(path).c_str(), GENERIC_READ, shareFlags, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw PlatformError(FormatErrorText("Cannot open file %s", path));
    handle_ = file;
    // Size() asks through handle_, so it must come after handle_ is set.
    sizeAtOpen_ = Size();
}

ReadOnlyFile::~ReadOnlyFile() {
    Close();
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), sizeAtOpen_(other.sizeAtOpen_) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        sizeAtOpen_ = other.sizeAtOpen_;
    }
    return *this;
}

void ReadOnlyFile::Close() noexcept {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = nullptr;
}

std::uint64_t ReadOnlyFile::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle_, &size) || size.QuadPart < 0) return 0;
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> buffer) const {
    std::size_t done = 0;
    while (done < buffer.size()) {
        OVERLAPPED at{};
        const std::uint64_t position = offset + done;
        // The 64-bit position is split into halves: 0x100000010 gives Offset 0x10 and OffsetHigh
        // 1.
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        const std::size_t left = buffer.size() - done;
        // Each request is capped at 0x40000000 bytes so the count fits a DWORD; the loop asks
        // again for the rest.
        const DWORD ask = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD got = 0;
        // A failed read, or 0 bytes at the end of the file, stops the loop; what was read so far
        // is returned.
        if (!::ReadFile(handle_, buffer.data() + done, ask, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

}  // namespace dorvane::platform
