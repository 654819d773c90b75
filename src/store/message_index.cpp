
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/platform_error.h"
#include "store/file_window.h"
#include "store/property_record.h"
#include "store/reader_slot.h"
#include "store/record_readers.h"
#include "store/side_by_side.h"
#include "store/store_paths.h"
#include "store/uoexpress.h"

namespace dorvane {

namespace {

constexpr std::int64_t kItemCountOffset = 0xC4;
constexpr std::int64_t kCatalogueRootOffset = 0x30;
constexpr std::int64_t kMessageRootOffset = 0xE4;
constexpr std::size_t kNodeHeaderSize = 24;
constexpr std::size_t kEntrySize = 12;

// One node of the index walk in progress. The walk keeps these on a stack of its own
// rather than recursing, so a damaged file that chains a million nodes cannot exhaust the
// program's stack; the stages reproduce the recursive order exactly.
struct NodeFrame {
    enum class Stage { FirstLink, SecondLink, Entries };
    std::int32_t Node;
    Stage Next;
    std::int32_t FirstLink;
    std::int32_t SecondLink;
    std::uint32_t EntryCount;
    std::uint32_t EntryIndex;
};

// What a walk does with the record offset of each entry that names one, in walk order.
class EntrySink {
  public:
    // False asks the walk to stop there.
    virtual bool Take(std::int32_t recordOffset) = 0;

  protected:
    ~EntrySink() = default;
};

// The walk over the index nodes, in the order of the rules.
class IndexWalk {
  public:
    IndexWalk(ReaderState& reader, FileWindow& file, EntrySink& sink)
        : reader_(reader), file_(file), sink_(sink) {}

    void Run(std::int32_t root);

  private:
    // Reads the header of node, marks it visited and returns its frame; nothing when the
    // node is not there.
    std::optional<NodeFrame> Enter(std::int32_t node);
    bool ShouldWalk(std::int32_t node) {
        if (node <= 0) return false;
        if (!reader_.VisitedNodes.contains(node)) return true;
        // A tree reaches each node once; a second link is damage, and would loop.
        if (!FirstWarningAt(reader_, DamageSite::NodeLinkedAgain, node)) return false;
        AddWarning(reader_,
                   "index node at offset " + std::to_string(node) +
                       " is linked more than once; walked once",
                   true);
        return false;
    }

    ReaderState& reader_;
    FileWindow& file_;
    EntrySink& sink_;
};

std::optional<NodeFrame> IndexWalk::Enter(std::int32_t node) {
    const auto header = file_.Bytes(node, kNodeHeaderSize);
    if (header.size() < kNodeHeaderSize || LoadI32(header.data()) != node) {
        if (!FirstWarningAt(reader_, DamageSite::Node, node)) return std::nullopt;
        AddWarning(reader_,
                   "index node at offset " + std::to_string(node) +
                       (header.size() < kNodeHeaderSize ? " lies past the end of the file; skipped"
                                                        : " does not hold its own offset; skipped"),
                   true);
        return std::nullopt;
    }
    reader_.VisitedNodes.insert(node);
    // Entries the file ends before are never read, so a huge count in a small file costs
    // nothing.
    const std::uint64_t room = file_.Size() - (static_cast<std::uint64_t>(node) + kNodeHeaderSize);
    const std::uint64_t stored = LoadU32(header.data() + 0x10) >> 8;
    const auto count =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(stored, room / kEntrySize));
    if (count < stored && FirstWarningAt(reader_, DamageSite::NodeCount, node)) {
        AddWarning(reader_,
                   "index node at offset " + std::to_string(node) + " lists " +
                       std::to_string(stored) + " entries, but the file has room for " +
                       std::to_string(count) + "; the rest are skipped",
                   true);
    }
    return NodeFrame{node,
                     NodeFrame::Stage::FirstLink,
                     LoadI32(header.data() + 0x0C),
                     LoadI32(header.data() + 0x08),
                     count,
                     0};
}

void IndexWalk::Run(std::int32_t root) {
    std::vector<NodeFrame> stack;
    if (root <= 0) return;
    if (auto frame = Enter(root)) stack.push_back(*frame);
    while (!stack.empty()) {
        NodeFrame& top = stack.back();
        std::int32_t descend = 0;
        switch (top.Next) {
            case NodeFrame::Stage::FirstLink:
                top.Next = NodeFrame::Stage::SecondLink;
                if (ShouldWalk(top.FirstLink)) descend = top.FirstLink;
                break;
            case NodeFrame::Stage::SecondLink:
                top.Next = NodeFrame::Stage::Entries;
                if (ShouldWalk(top.SecondLink)) descend = top.SecondLink;
                break;
            case NodeFrame::Stage::Entries: {
                if (top.EntryIndex >= top.EntryCount) {
                    stack.pop_back();
                    break;
                }
                const std::int64_t at = std::int64_t{top.Node} + kNodeHeaderSize +
                                        std::int64_t{top.EntryIndex} * kEntrySize;
                ++top.EntryIndex;
                const auto entry = file_.Bytes(at, kEntrySize);
                const std::int32_t record = LoadI32(entry.data());
                const std::int32_t child = LoadI32(entry.data() + 4);
                if (record > 0 && !sink_.Take(record)) return;
                if (ShouldWalk(child)) descend = child;
                break;
            }
        }
        if (descend != 0) {
            // Pushing may move the stack, so `top` is not used past this point.
            if (auto frame = Enter(descend)) stack.push_back(*frame);
        }
    }
}

constexpr std::uint32_t kNotTaken = UINT32_MAX;

// Record offsets the walk has met, each with a number: where its record went, or which
// offset of the walk's it is.
using OffsetNumbers = std::unordered_map<std::int32_t, std::uint32_t>;

constexpr const char* RecordKind(const Toe5_MessageInfo*) {
    return "message record";
}
constexpr const char* RecordKind(const Toe5_FolderInfo*) {
    return "folder record";
}

// Says why the record at offset was not taken when the reason is damage. A catalogue record
// that is whole but names no folder file is a record of another kind, and stays unremarked.
template <typename Record>
void NoteUntakenRecord(ReaderState& reader, FileWindow& file, std::int32_t offset) {
    constexpr std::size_t kRecordHeaderSize = 12;
    if (!FirstWarningAt(reader, DamageSite::Record, offset)) return;
    const auto header = file.Bytes(offset, kRecordHeaderSize);
    const char* reason = nullptr;
    if (header.size() < kRecordHeaderSize) {
        reason = " lies past the end of the file; skipped";
    } else if (LoadI32(header.data()) != offset) {
        reason = " does not hold its own offset; skipped";
    }
    if (reason == nullptr) return;
    AddWarning(reader,
               std::string(RecordKind(static_cast<const Record*>(nullptr))) + " at offset " +
                   std::to_string(offset) + reason,
               true);
}

// Appends the record at offset, reading it only the first time the walk meets it; later
// entries naming it append the same record again. The list only grows during a walk, so
// the position of the first append names the record for good.
template <typename Record, typename Reader>
bool AppendRecord(OffsetNumbers& index, std::int32_t offset, Reader read,
                  std::vector<std::shared_ptr<const Record>>& list) {
    if (const auto known = index.find(offset); known != index.end()) {
        if (known->second != kNotTaken) {
            auto again = list[known->second];
            list.push_back(std::move(again));
        }
        return true;
    }
    auto record = read(offset);
    index.emplace(offset, record ? static_cast<std::uint32_t>(list.size()) : kNotTaken);
    if (record) list.push_back(std::move(record));
    return record != nullptr;
}

// Appends to the list as the walk meets each record, with the records already read by
// offset: an index that names a record from many entries appends it many times, and each
// time shares the same record.
template <typename Record>
class InlineListSink final : public EntrySink {
  public:
    InlineListSink(ReaderState& reader, FileWindow& file,
                   std::vector<std::shared_ptr<const Record>>& list)
        : reader_(reader), file_(file), list_(list) {}

    bool Take(std::int32_t offset) override {
        if (!AppendRecord(
                index_, offset, [this](std::int32_t at) { return ReadRecord(file_, at, blocks_); },
                list_)) {
            NoteUntakenRecord<Record>(reader_, file_, offset);
        }
        return true;
    }

  private:
    ReaderState& reader_;
    FileWindow& file_;
    std::vector<std::shared_ptr<const Record>>& list_;
    // Records read so far, by offset: where the record was appended to the list, or
    // kNotTaken.
    OffsetNumbers index_;
    RecordBlocks<Record> blocks_;
};

// Collects what the walk finds: each record offset once, in the order the walk first meets
// it, and for each entry the number of the offset it names. The records are made once the
// walk is over (see MakeRecords), which lets several threads make them.
class EntryCollector final : public EntrySink {
  public:
    // An index whose nodes do not overlap names at most one entry per 12 bytes of the file.
    // Nodes that overlap may name the same few offsets from millions of entries, and keeping
    // a number for each would cost more than the file; such a walk is given up.
    explicit EntryCollector(std::uint64_t fileSize) : mostEntries_(fileSize / kEntrySize) {}

    bool Take(std::int32_t offset) override {
        if (entries_.size() >= mostEntries_) {
            overflowed_ = true;
            return false;
        }
        if (const auto known = numbers_.find(offset); known != numbers_.end()) {
            entries_.push_back(known->second);
            return true;
        }
        const auto number = static_cast<std::uint32_t>(offsets_.size());
        numbers_.emplace(offset, number);
        offsets_.push_back(offset);
        entries_.push_back(number);
        return true;
    }

    // True when the walk named more entries than the file has room for and was given up.
    bool Overflowed() const { return overflowed_; }

    const std::vector<std::int32_t>& Offsets() const { return offsets_; }
    const std::vector<std::uint32_t>& Entries() const { return entries_; }
    // The lookup is needed only while the walk runs.
    void EndWalk() { numbers_ = {}; }

  private:
    std::uint64_t mostEntries_;
    OffsetNumbers numbers_;
    std::vector<std::int32_t> offsets_;
    std::vector<std::uint32_t> entries_;
    bool overflowed_ = false;
};

// A large index is made into records by several threads, each reading the file through a
// window of its own. It pays its way: on this 2-core machine, the ReadIndex bench of
// bench/run_store_bench.sh (ReadDbxIndex of its 100,000-message folder) takes 55 ms with two
// threads against 88 ms with one (same-run A/B, five pairs: -38%), and `dorvane-cli list FILE
// --sort Subject --json` of that folder 0.242 s against 0.275 s (medians of 21: -10%).
//
// Records a thread takes at a time: enough that its reads stay together, few enough that
// the threads move through the file side by side, as one forward stream, which is what a
// disk the file is not cached from reads best.
constexpr std::size_t kRecordsPerBatch = 256;
// A thread is worth starting for this many records; fewer are made by the walking thread.
constexpr std::size_t kRecordsPerThread = 16384;
constexpr std::size_t kMostThreads = 4;

std::size_t ThreadsFor(std::size_t records) {
    const std::size_t processors =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
    return std::clamp<std::size_t>(records / kRecordsPerThread, 1, processors);
}

// Makes the records at offsets [first, end) into made.
template <typename Record>
void MakeRange(FileWindow& window, const std::vector<std::int32_t>& offsets, std::size_t first,
               std::size_t end, RecordBlocks<Record>& blocks,
               std::vector<std::shared_ptr<const Record>>& made) {
    for (std::size_t i = first; i < end; ++i) made[i] = ReadRecord(window, offsets[i], blocks);
}

// Makes the record at each offset into made (null where a record is not taken).
template <typename Record>
void MakeRecords(FileWindow& walked, const std::vector<std::int32_t>& offsets,
                 std::vector<std::shared_ptr<const Record>>& made) {
    made.resize(offsets.size());
    const std::size_t threads = ThreadsFor(offsets.size());
    if (threads == 1) {
        RecordBlocks<Record> blocks;
        MakeRange(walked, offsets, 0, offsets.size(), blocks, made);
        return;
    }

    // Each thread reads the file through a window of its own.
    RunSideBySide(offsets.size(), kRecordsPerBatch, threads, [&] {
        return [&, window = FileWindow(walked.File(), FileWindow::Access::Batches),
                blocks = RecordBlocks<Record>()](std::size_t first, std::size_t end) mutable {
            MakeRange(window, offsets, first, end, blocks, made);
        };
    });
}

// Makes the records the walk found and appends them, one for each entry that names one:
// an index that names a record from many entries appends it many times, and each time
// shares the same record.
template <typename Record>
void AppendFound(ReaderState& reader, FileWindow& file, EntryCollector& found,
                 std::vector<std::shared_ptr<const Record>>& list) {
    found.EndWalk();
    std::vector<std::shared_ptr<const Record>> made;
    MakeRecords(file, found.Offsets(), made);
    // Told here, on the walking thread and in walk order, rather than by the record makers.
    for (std::size_t i = 0; i < made.size(); ++i) {
        if (!made[i]) NoteUntakenRecord<Record>(reader, file, found.Offsets()[i]);
    }
    // The list grows by exactly what it takes, with no room left over from doubling.
    const auto taken = std::count_if(found.Entries().begin(), found.Entries().end(),
                                     [&](std::uint32_t number) { return made[number] != nullptr; });
    list.reserve(list.size() + static_cast<std::size_t>(taken));
    if (found.Entries().size() == made.size()) {
        // No record is named twice (as in any file that is not damaged): the entries are the
        // records in order, which move into the list without touching their counts.
        for (auto& record : made) {
            if (record) list.push_back(std::move(record));
        }
        return;
    }
    for (const std::uint32_t number : found.Entries()) {
        if (made[number]) list.push_back(made[number]);
    }
}

// Hands each record on as the walk reaches it and keeps none: a record named again is read
// again, which gives the same record. One record is filled again for each, so its texts
// are allocated once rather than once per record.
template <typename Record>
class StreamSink final : public EntrySink {
  public:
    StreamSink(ReaderState& reader, FileWindow& file,
               const std::function<void(const Record&)>& take)
        : reader_(reader), file_(file), take_(take) {}

    bool Take(std::int32_t offset) override {
        if (ReadRecord(file_, offset, current_)) {
            take_(current_);
        } else {
            NoteUntakenRecord<Record>(reader_, file_, offset);
        }
        return true;
    }

  private:
    ReaderState& reader_;
    FileWindow& file_;
    const std::function<void(const Record&)>& take_;
    Record current_;
};

// Opens path into the reader's slot and, if the ItemCount gate lets it, calls
// use(file, walk): walk(sink) walks the index, handing each entry's record offset to sink.
template <typename Use>
void WalkIndex(ReaderState& reader, const std::string& path, bool catalogue, Use use) {
    ClearWarnings(reader);
    OpenFileSlot slot(reader, path, platform::ShareMode::ReadWrite);
    // Whole-file checks the walk does not need but a user does: a file that is no DBX file
    // or that ends before the header's fields otherwise reads as an empty folder.
    const std::uint64_t size = slot.File().SizeAtOpen();
    std::uint8_t signature[sizeof kDbxSignature] = {};
    if (size == 0) {
        AddWarning(reader, "the file is empty", false, ReadWarning::Kind::NotDbx);
    } else if (slot.File().ReadAt(0, signature) != sizeof signature ||
               !std::equal(std::begin(signature), std::end(signature), std::begin(kDbxSignature))) {
        AddWarning(reader, "does not begin with the DBX signature", true,
                   ReadWarning::Kind::NotDbx);
    } else if (size < kMessageRootOffset + 4) {
        AddWarning(reader, "the file ends at byte " + std::to_string(size) + ", inside its header",
                   true);
    }
    // The index's offsets are 32-bit and signed: what a folder holds past 2 GiB, only the
    // recovery scan reaches.
    if (size >= std::uint64_t{1} << 31) {
        AddWarning(reader, "file is larger than 2 GiB; its index cannot reach the rest", true,
                   ReadWarning::Kind::PastIndexReach);
    }
    ReadItemCount(reader);
    if (reader.FileHeader.ItemCount == 0) return;

    FileWindow file(slot.File(), FileWindow::Access::Walked, reader.ReadBuffer);
    const auto rootField = file.Bytes(catalogue ? kCatalogueRootOffset : kMessageRootOffset, 4);
    const std::int32_t root = rootField.size() == 4 ? LoadI32(rootField.data()) : 0;

    const auto walk = [&](EntrySink& sink) {
        reader.VisitedNodes.clear();
        IndexWalk nodes(reader, file, sink);
        try {
            nodes.Run(root);
        } catch (...) {
            reader.VisitedNodes.clear();
            throw;
        }
        reader.VisitedNodes.clear();
    };
    use(file, walk);
}

template <typename Record>
void WalkIntoList(ReaderState& reader, const std::string& path, bool catalogue,
                  std::vector<std::shared_ptr<const Record>>& list) {
    WalkIndex(reader, path, catalogue, [&](FileWindow& file, const auto& walk) {
        const std::size_t warnedBefore = reader.Warnings.size();
        EntryCollector found(file.Size());
        walk(found);
        if (!found.Overflowed()) {
            AppendFound(reader, file, found, list);
            return;
        }
        // A damaged index whose nodes overlap: walked again, making each record as the walk
        // meets it, it costs memory only for the entries that name a record. The second
        // walk meets the same damage again.
        reader.Warnings.resize(warnedBefore);
        reader.WarnedPlaces.clear();
        InlineListSink<Record> sink(reader, file, list);
        walk(sink);
    });
}

template <typename Record>
void WalkIntoStream(ReaderState& reader, const std::string& path, bool catalogue,
                    const std::function<void(const Record&)>& take) {
    WalkIndex(reader, path, catalogue, [&](FileWindow& file, const auto& walk) {
        StreamSink<Record> sink(reader, file, take);
        walk(sink);
    });
}

}  // namespace

bool FirstWarningAt(ReaderState& reader, DamageSite site, std::int64_t offset) {
    if (reader.Warnings.size() >= kMostWarnings) return false;
    return reader.WarnedPlaces.insert(offset * 4 + static_cast<std::int64_t>(site)).second;
}

void ClearWarnings(ReaderState& reader) {
    reader.Warnings.clear();
    reader.WarnedPlaces.clear();
}

void AddWarning(ReaderState& reader, std::string text, bool salvageHelps, ReadWarning::Kind what) {
    // A node linked from many places is one piece of damage, told once.
    for (const ReadWarning& warning : reader.Warnings) {
        if (warning.Text == text) return;
    }
    if (reader.Warnings.size() + 1 < kMostWarnings) {
        reader.Warnings.push_back({std::move(text), salvageHelps, what});
    } else if (reader.Warnings.size() + 1 == kMostWarnings) {
        reader.Warnings.push_back({"more damage of this file is not listed", salvageHelps});
    }
}

bool IsCatalogueFile(const std::string& path) {
    return FileNamePart(path) == "folders.dbx";
}

void ReadItemCount(ReaderState& reader) {
    if (!reader.OpenFile) return;
    std::uint8_t bytes[4] = {};
    // A header the file ends in the middle of gives 0: no bytes that were not read are used.
    const std::size_t got = reader.OpenFile->ReadAt(kItemCountOffset, bytes);
    reader.FileHeader.ItemCount = got == sizeof bytes ? LoadI32(bytes) : 0;
}

void ReadDbxIndex(ReaderState& reader, const std::string& path, FolderList* folders,
                  MessageList* messages) {
    if (IsCatalogueFile(path)) {
        if (folders == nullptr) return;
        WalkIntoList(reader, path, true, *folders);
    } else {
        if (messages == nullptr) return;
        WalkIntoList(reader, path, false, *messages);
    }
}

void ReadCatalogue(ReaderState& reader, const std::string& path, FolderList& folders) {
    WalkIntoList(reader, path, true, folders);
}

void ForEachIndexRecord(ReaderState& reader, const std::string& path,
                        const std::function<void(const Toe5_FolderInfo&)>& folder,
                        const std::function<void(const Toe5_MessageInfo&)>& message) {
    if (IsCatalogueFile(path)) {
        if (!folder) return;
        WalkIntoStream(reader, path, true, folder);
    } else {
        if (!message) return;
        WalkIntoStream(reader, path, false, message);
    }
}

}  // namespace dorvane
