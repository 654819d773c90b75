/*
 * Lists a directory on Windows with FindFirstFileW and FindNextFileW, converting each wide name
 * with SystemFromWide. The constructor already reads the first entry into data_, and pending_
 * makes the first Next hand that entry out before asking for more. FileSize and ReadStart do not
 * use the find handle: they build the full path with Child and ask the system by name.
 */
#include <windows.h>

#include "platform/directory_listing.h"
#include "platform/text_encoding.h"

namespace dorvane::platform {

struct DirectoryListing::FindData {
    WIN32_FIND_DATAW Data;
};

namespace {

std::string ErrorText(DWORD code) {
    wchar_t* text = nullptr;
    // FormatMessageW allocates the text itself; it is freed with LocalFree once copied.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    // Trailing line breaks, periods and spaces are cut: "Access is denied.\r\n" becomes "Access is
    // denied"; a code with no system text gives "error " and the number.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : SystemFromWide(message);
}

std::string Child(const std::string& directory, const std::string& name) {
    // Avoids a doubled separator: "C:\Mail\" and "C:\Mail" both give "C:\Mail\x.dbx".
    if (!directory.empty() && (directory.back() == '\\' || directory.back() == '/')) {
        return directory + name;
    }
    return directory + "\\" + name;
}

}  // namespace

DirectoryListing::DirectoryListing(const std::string& path) : path_(path), data_(new FindData{}) {
    HANDLE find = ::FindFirstFileW(WideFromSystem(Child(path, "*")).c_str(), &data_->Data);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // No match at all is an empty listing rather than a failure, so failure_ stays empty and
        // Next returns false at once.
        if (error != ERROR_FILE_NOT_FOUND) failure_ = ErrorText(error);
        return;
    }
    handle_ = find;
    pending_ = true;
}

DirectoryListing::~DirectoryListing() {
    if (handle_ != nullptr) ::FindClose(handle_);
    // data_ is allocated in the constructor's initializer list, so it is deleted even when the
    // open failed.
    delete data_;
}

bool DirectoryListing::Next(DirectoryEntry& entry) {
    if (handle_ == nullptr) return false;
    for (;;) {
        // ERROR_NO_MORE_FILES is the plain end; any other error is kept in failure_.
        if (!pending_ && !::FindNextFileW(handle_, &data_->Data)) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_NO_MORE_FILES) failure_ = ErrorText(error);
            return false;
        }
        pending_ = false;
        const std::wstring name = data_->Data.cFileName;
        if (name == L"." || name == L"..") continue;
        entry.Name = SystemFromWide(name);
        const DWORD attributes = data_->Data.dwFileAttributes;
        // A junction or a symbolic link is not followed.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            entry.What = DirectoryEntry::Kind::Other;
        } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            entry.What = DirectoryEntry::Kind::Directory;
        } else {
            entry.What = DirectoryEntry::Kind::File;
        }
        return true;
    }
}

std::optional<std::uint64_t> DirectoryListing::FileSize(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!::GetFileAttributesExW(WideFromSystem(Child(path_, name)).c_str(), GetFileExInfoStandard,
                                &info)) {
        return std::nullopt;
    }
    // The size comes in two 32-bit halves: high 1 and low 16 make 4294967312.
    return (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
}

std::optional<std::size_t> DirectoryListing::ReadStart(const std::string& name,
                                                       std::span<std::uint8_t> buffer) const {
    // The share flags match ReadOnlyFile's ReadWrite mode, so a file another program holds open
    // for writing can still be read.
    HANDLE file = ::CreateFileW(WideFromSystem(Child(path_, name)).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // A single ReadFile call; a read failure after a successful open gives 0 rather than nothing.
    DWORD got = 0;
    const bool read =
        ::ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr);
    ::CloseHandle(file);
    return read ? static_cast<std::size_t>(got) : 0;
}

}  // namespace dorvane::platform
