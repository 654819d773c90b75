#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace dorvane::platform {

// One entry of a directory as its listing tells it. A symbolic link (or a Windows junction)
// is Other: it is never followed.
struct DirectoryEntry {
    enum class Kind { File, Directory, Other };
    std::string Name;
    Kind What = Kind::Other;
};

// A directory opened for listing, read only. What is asked of its files is asked relative
// to the open directory rather than by full path, which the system would look up again each
// time: on bench/run_find_bench.sh's 200,000 files (same run, CPU time, best of five),
// `find` takes 185 ms against 275 ms walking with std::filesystem, and `find --deep` 635 ms
// against 795 ms.
class DirectoryListing {
  public:
    explicit DirectoryListing(const std::string& path);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    // The next entry, without "." and ".."; false at the end, or when the directory cannot
    // be opened or read further (Failure then says why).
    bool Next(DirectoryEntry& entry);

    // Why the directory could not be opened or read to its end ("Permission denied");
    // empty while all is well.
    const std::string& Failure() const { return failure_; }

    // The size of the file name in this directory; nothing when the system does not say.
    std::optional<std::uint64_t> FileSize(const std::string& name) const;

    // Reads up to buffer.size() bytes from the start of the file name in this directory,
    // opened read only; how many were read, or nothing when the file cannot be opened.
    std::optional<std::size_t> ReadStart(const std::string& name,
                                         std::span<std::uint8_t> buffer) const;

  private:
    std::string path_;
    std::string failure_;
    void* handle_ = nullptr;  // a DIR* on POSIX, a find handle on Windows
#ifdef _WIN32
    bool pending_ = false;  // FindFirstFile has read the first entry already
    struct FindData;
    FindData* data_ = nullptr;
#endif
};

}  // namespace dorvane::platform
