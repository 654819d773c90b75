#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/platform_error.h"
#include "store/file_window.h"
#include "store/reader_slot.h"
#include "store/uoexpress.h"

namespace dorvane {

namespace {

constexpr std::size_t kBlockSize = 528;
constexpr std::size_t kBlockHeaderSize = 16;
constexpr std::int32_t kBlockDataSize = 512;

// Remembers the blocks of one chain, so a chain that comes back to a block it has read ends
// there. Chains are short, so a small list kept in place serves until one gets long.
class ChainGuard {
  public:
    // False when offset was read before.
    bool FirstVisit(std::int64_t offset) {
        if (many_.empty()) {
            const auto end = few_.begin() + static_cast<std::ptrdiff_t>(fewUsed_);
            if (std::find(few_.begin(), end, offset) != end) return false;
            if (fewUsed_ < few_.size()) {
                few_[fewUsed_++] = offset;
                return true;
            }
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(offset).second;
    }

  private:
    std::array<std::int64_t, 64> few_;  // only the first fewUsed_ are read
    std::size_t fewUsed_ = 0;
    std::unordered_set<std::int64_t> many_;
};

enum class TextMode { Stored, Recovered };

constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

// Where a block's 32-bit offset field (its own offset, or its successor's) points. The
// index's texts and every file under 2 GiB take the field as the signed offset it is. A
// salvaged text in a larger file takes it as the low 32 bits of a position, the one with
// those bits nearest the block that holds the field: chains run forward, and a block
// beyond 4 GiB can name no other.
std::int64_t FieldPosition(std::int32_t field, std::int64_t near, TextMode mode,
                           std::uint64_t fileSize) {
    if (mode == TextMode::Stored || fileSize <= static_cast<std::uint64_t>(INT32_MAX)) {
        return field;
    }
    const std::int64_t low = static_cast<std::uint32_t>(field);
    std::int64_t position = (near & ~(kFourGiB - 1)) | low;
    if (position > near + kFourGiB / 2) position -= kFourGiB;
    if (position < near - kFourGiB / 2) position += kFourGiB;
    return position < 0 ? low : position;
}

void ReadBlockChain(ReaderState& reader, FileWindow& file, std::int64_t offset, TextMode mode,
                    std::ostream& out) {
    const auto cut = [&](const std::string& why) {
        AddWarning(reader, "message text at offset " + std::to_string(offset) + " is cut: " + why);
    };
    // Blocks of a real chain never overlap, so a chain cannot hold more of them than the file
    // has room for (its size / 528 + 1); past that a crafted file could make the text many
    // times the file's size. The bytes read so far prove the file at least that long, which
    // settles the question for every real chain without asking the system for the size.
    std::uint64_t blocksRead = 0;
    std::uint64_t provenSize = 0;
    std::optional<std::uint64_t> blockLimit;
    ChainGuard guard;
    std::array<char, kBlockDataSize> cleaned;  // filled before each use
    std::int64_t expected = offset;
    for (;;) {
        if (!guard.FirstVisit(expected)) {
            cut("its chain comes back to the block at offset " + std::to_string(expected));
            break;
        }
        if (blocksRead >= provenSize / kBlockSize + 1) {
            if (!blockLimit) blockLimit = file.Size() / kBlockSize + 1;
            if (blocksRead >= *blockLimit) {
                cut("its chain is longer than the file");
                break;
            }
        }
        ++blocksRead;
        const auto block = file.Bytes(expected, kBlockSize);
        if (!block.empty()) {
            provenSize = std::max<std::uint64_t>(
                provenSize, static_cast<std::uint64_t>(expected) + block.size());
        }
        if (block.size() < kBlockHeaderSize ||
            FieldPosition(LoadI32(block.data()), expected, mode, file.Size()) != expected) {
            // The first block not being there is no cut text but no message at all, which
            // the caller sees from the empty output.
            if (blocksRead > 1) {
                cut("the block at offset " + std::to_string(expected) +
                    (block.size() < kBlockHeaderSize ? " lies past the end of the file"
                                                     : " does not hold its own offset"));
            }
            break;
        }
        const std::int32_t used = std::min(LoadI32(block.data() + 8), kBlockDataSize);
        const std::int32_t next = LoadI32(block.data() + 12);
        // Bytes the file ends before are not there to write.
        const auto available = static_cast<std::int32_t>(block.size() - kBlockHeaderSize);
        const std::int32_t take = std::clamp(used, 0, available);
        const auto* data = reinterpret_cast<const char*>(block.data() + kBlockHeaderSize);
        if (mode == TextMode::Recovered) {
            std::replace_copy(data, data + take, cleaned.begin(), '\0', ' ');
            data = cleaned.data();
        }
        out.write(data, take);
        if (next == 0) break;
        expected = FieldPosition(next, expected, mode, file.Size());
    }
}

void ReadText(ReaderState& reader, const std::string& path, std::int64_t offset, TextMode mode,
              std::ostream& out) {
    ClearWarnings(reader);
    if (offset <= 0) return;
    // Unlike the index, the text is read only while nobody else holds the file.
    OpenFileSlot slot(reader, path, platform::ShareMode::Exclusive);
    if (mode == TextMode::Stored) ReadItemCount(reader);
    if (mode == TextMode::Recovered || reader.FileHeader.ItemCount > 0) {
        FileWindow file(slot.File(), FileWindow::Access::Buffered, reader.ReadBuffer);
        ReadBlockChain(reader, file, offset, mode, out);
    }
}

}  // namespace

void ReadMessageText(ReaderState& reader, const std::string& path, std::int64_t offset,
                     std::ostream& out) {
    ReadText(reader, path, offset, TextMode::Stored, out);
}

void ReadRecoveredText(ReaderState& reader, const std::string& path, std::int64_t offset,
                       std::ostream& out) {
    ReadText(reader, path, offset, TextMode::Recovered, out);
}

}  // namespace dorvane
