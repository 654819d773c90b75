#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "platform/read_only_file.h"

namespace dorvane {

class StreamReadAhead;

// Bounds-checked access to the bytes of a file in the reader's slot. Every read of a mail
// file goes through here: a request is clipped to the file, so a caller can never see a
// byte the file does not hold, and a file cut short while we read it only ends sooner.
//
// Two ways of reading, both plain positioned reads into buffers of our own:
// - Buffered: the text readers follow a short chain of blocks through one buffer, reading
//   more at each miss.
// - Walked: the index walk goes through the file record after record, mostly forward, with
//   jumps to the index nodes. It reads through a few stretches, so that the stream of
//   records and the nodes it jumps to each keep their own; a read that carries on from a
//   stretch reads more than the one before, up to a megabyte. Once the walk reads steadily
//   forward through a large file, a thread copies the stretch ahead of it (StreamReadAhead)
//   and the walk takes what the thread has read instead of reading it itself.
// Each window has its own buffers, so threads may each read the same file through a window
// of their own.
class FileWindow {
  public:
    enum class Access {
        Buffered,
        Walked,
        // A thread making records in batches beside other threads: stretches as a walk's,
        // but no reading ahead, as the threads' batches take turns through the file and no
        // one thread's reads make a stream of their own.
        Batches,
    };

    // scratch: where buffered reads land; the caller may keep it between files to save
    // allocating it for every message.
    FileWindow(const platform::ReadOnlyFile& file, Access access,
               std::vector<std::uint8_t>& scratch);
    FileWindow(const platform::ReadOnlyFile& file, Access access)
        : FileWindow(file, access, ownBuffer_) {}
    ~FileWindow();
    FileWindow(const FileWindow&) = delete;
    FileWindow& operator=(const FileWindow&) = delete;

    // The file's size when it was opened; a buffered window asks for it only here, as most
    // reads never need it.
    std::uint64_t Size() const { return file_.SizeAtOpen(); }
    const platform::ReadOnlyFile& File() const { return file_; }

    // The bytes at [offset, offset + length), clipped to the file: shorter (or empty) where
    // the file ends. The span stays valid until the next call.
    std::span<const std::uint8_t> Bytes(std::int64_t offset, std::size_t length);

  private:
    // A stretch of the file read into memory, for the walk.
    struct Stretch {
        std::vector<std::uint8_t> Bytes;
        std::uint64_t Offset = 0;
        std::size_t Length = 0;
        std::size_t ReadSize = 0;  // what was asked for; 0 while the stretch holds nothing
        std::uint64_t LastUse = 0;
    };

    std::span<const std::uint8_t> BufferedBytes(std::uint64_t start, std::size_t length);
    std::span<const std::uint8_t> WalkedBytes(std::uint64_t start, std::size_t length);
    // Reads [start, start + want) into the stretch, or takes the chunk holding the request
    // from what was read ahead.
    void Fill(Stretch& into, std::uint64_t start, std::size_t length, std::size_t want);

    const platform::ReadOnlyFile& file_;
    const Access access_;
    std::vector<std::uint8_t> ownBuffer_;
    std::vector<std::uint8_t>& buffer_;
    std::int64_t bufferOffset_ = -1;
    std::size_t bufferLength_ = 0;
    std::size_t nextReadSize_ = 0;

    std::array<Stretch, 4> stretches_;
    std::uint64_t uses_ = 0;
    std::unique_ptr<StreamReadAhead> readAhead_;
    std::uint32_t readsSinceTaken_ = 0;
};

inline std::uint32_t LoadU32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

inline std::int32_t LoadI32(const std::uint8_t* at) {
    return static_cast<std::int32_t>(LoadU32(at));
}

}  // namespace dorvane
