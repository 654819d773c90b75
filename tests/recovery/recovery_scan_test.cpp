#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <sstream>

#include "../temp_dir.h"
#include "dbx_writer.h"
#include "largest_allocation.h"
#include "literal_scan.h"
#include "mail_store_builder.h"
#include "platform/platform_error.h"
#include "recovery/paged_file.h"
#include "recovery/recovery_scan.h"

namespace dorvane {
namespace {

using fixture::DbxWriter;

std::string Message(const std::string& subject, std::size_t bodyBytes = 40) {
    return "From: a@example.org\r\nTo: b@example.org\r\nSubject: " + subject +
           "\r\nDate: Tue, 6 Jan 2004 14:05:00 +0100\r\n\r\n" + std::string(bodyBytes, 'b') +
           "\r\n";
}

// A message text of exactly `size` bytes.
std::string MessageOfSize(const std::string& subject, std::size_t size) {
    return Message(subject, size - Message(subject, 0).size());
}

// Writes down what the scan tells its observer, and asks for a cancel after a given number
// of progress points.
class Recorder : public ScanObserver {
  public:
    void Begin(const std::string& fileName) override { events.push_back("begin " + fileName); }
    void Progress(std::int64_t label, std::int64_t position, std::int64_t total) override {
        progress.push_back(std::to_string(label) + " " + std::to_string(position) + "/" +
                           std::to_string(total));
    }
    bool CancelRequested() override {
        return cancelAfter >= 0 && progress.size() >= static_cast<std::size_t>(cancelAfter);
    }
    void End() override { events.push_back("end"); }

    std::vector<std::string> events;
    std::vector<std::string> progress;
    int cancelAfter = -1;
};

// Besides the usual pages, pages of an odd few bytes, so that every word,
// every "Date:" and every search meets the edge of a page somewhere.
constexpr std::size_t kPageSizes[] = {std::size_t{128} * 1024, 5, 61};

MessageList Scan(const std::vector<std::uint8_t>& bytes, ScanObserver& observer,
                 std::size_t pageBytes = kPageSizes[0]) {
    testing::TempDir dir;
    ReaderState reader;
    MessageList list;
    ScanForMessages(reader, dir.Write("Inbox.dbx", bytes), 80, list, observer, pageBytes);
    EXPECT_FALSE(reader.OpenFile.has_value());
    return list;
}

MessageList Scan(const std::vector<std::uint8_t>& bytes) {
    ScanObserver silent;
    return Scan(bytes, silent);
}

// The fast scan against the literal rules: the same records always, and the same progress
// points unless more than one forward search failed (the fast scan remembers a failed
// forward search instead of walking to the end of the file again).
void ExpectSameAsLiteral(const std::vector<std::uint8_t>& bytes, const std::string& what,
                         int cancelAfter = -1,
                         std::span<const std::size_t> pageSizes = kPageSizes) {
    Recorder literal;
    literal.cancelAfter = cancelAfter;
    const testing::LiteralResult expected = testing::LiteralScan(bytes, literal);
    for (const std::size_t pageBytes : pageSizes) {
        const std::string where = what + ", pages of " + std::to_string(pageBytes);
        Recorder fast;
        fast.cancelAfter = cancelAfter;
        const MessageList found = Scan(bytes, fast, pageBytes);
        ASSERT_EQ(found.size(), expected.Records.size()) << where;
        for (std::size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(*found[i], expected.Records[i]) << where << " #" << i;
        if (expected.FailedForwardSearches <= 1) {
            EXPECT_EQ(fast.progress, literal.progress) << where;
        }
    }
}

TEST(ProgressBarValue, ThreeDigitRule) {
    struct Row {
        std::int64_t P, T;
        int Current, Expected;
    };
    const Row rows[] = {
        {7340032, 52428736, 5, 14},    // one digit fewer: a3 * 10 / b3
        {52428735, 52428736, 5, 100},  // as many digits: a3 * 100 / b3
        {52399999, 52428736, 5, 99},   // only the first three digits count
        {99, 52428736, 5, 5},          // fewer than three digits: the bar stays
        {734003, 52428736, 5, 5},      // two digits fewer: the bar stays
        {100, 999, 7, 10},
        {150, 1000, 7, 15},
        {99, 1000, 7, 7},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ProgressBarValue(row.P, row.T, row.Current), row.Expected)
            << row.P << "/" << row.T;
    }
}

struct Range {
    std::int64_t DataOffset;
    std::int32_t MsgSize;
    bool operator==(const Range&) const = default;
};

void PrintTo(const Range& range, std::ostream* out) {
    *out << range.DataOffset << "+" << range.MsgSize;
}

TEST(RecoveryScan, RangesFollowTheRules) {
    struct Case {
        const char* Name;
        // Builds the file and returns the ranges the scan must find in it.
        std::function<std::vector<Range>(DbxWriter&)> Build;
    };
    const Case cases[] = {
        {"OneMessageRunsFromItsBlockToItsLastTextByte",
         [](DbxWriter& w) -> std::vector<Range> {
             w.AddPadding(64);
             const std::string text = Message("one");
             const std::int32_t block = w.AddText(text);
             w.AddPadding(200);
             return {{block, static_cast<std::int32_t>(16 + text.size())}};
         }},
        {"AdjacentMessagesShareTheBoundaryByte",
         [](DbxWriter& w) -> std::vector<Range> {
             // Ten bytes left in the first block: no run of 18 zeros before the second
             // message's block, so the first range ends on that block's first byte, and
             // the second message is still found because its block lies at the bound.
             w.AddPadding(64);
             const std::int32_t first = w.AddText(MessageOfSize("first", 502));
             const std::string text = Message("second");
             const std::int32_t second = w.AddText(text);
             w.AddPadding(200);
             return {{first, second - first + 1},
                     {second, static_cast<std::int32_t>(16 + text.size())}};
         }},
        {"MessageOverSeveralBlocksCoversThemAll",
         [](DbxWriter& w) -> std::vector<Range> {
             w.AddPadding(64);
             const std::int32_t block = w.AddText(MessageOfSize("long", 1500));
             w.AddPadding(200);
             return {{block, 2 * 528 + 16 + 476}};
         }},
        {"LaterDateInsideTheMessageIsNeverExamined",
         [](DbxWriter& w) -> std::vector<Range> {
             w.AddPadding(64);
             const std::string text = Message("fwd") + "Date: Mon, 5 Jan 2004 10:00:00\r\n";
             const std::int32_t block = w.AddText(text);
             w.AddPadding(200);
             return {{block, static_cast<std::int32_t>(16 + text.size())}};
         }},
        {"DamagedBlockHeaderAfterZerosStartsWithTheZeroRun",
         [](DbxWriter& w) -> std::vector<Range> {
             w.AddPadding(64);
             const std::string text = Message("hurt");
             const std::int32_t block = w.AddText(text);
             w.PutU32(block, 7);
             w.AddPadding(200);
             return {{block - 18, static_cast<std::int32_t>(18 + 16 + text.size())}};
         }},
        {"DamagedBlockHeaderWithoutZeroRunGivesNothing",
         [](DbxWriter& w) -> std::vector<Range> {
             std::fill(w.Bytes().begin(), w.Bytes().end(), 'x');
             w.AddBytes(std::string(300, 'x'));
             const std::int32_t block = w.AddText(Message("lost"));
             w.PutU32(block, 7);
             w.AddPadding(200);
             return {};
         }},
        {"LastMessageWithoutAnEndGivesNothing",
         [](DbxWriter& w) -> std::vector<Range> {
             w.AddPadding(64);
             w.AddText(MessageOfSize("tail", 500));  // 12 zero bytes left in the block
             w.AddBytes(std::string(50, 'x'));
             return {};
         }},
        {"DateAtWindowOffset191IsFound",
         [](DbxWriter& w) -> std::vector<Range> {
             // The first window starts at 80, so its offset 191 is 271: 55 bytes into the
             // text of a block at 200.
             w.Bytes().resize(200);
             const std::string text = std::string(53, 'x') +
                                      "\r\nDate: Tue, 6 Jan 2004 14:05:00\r\n"
                                      "Subject: s\r\n\r\nbody\r\n";
             const std::int32_t block = w.AddText(text);
             w.AddPadding(200);
             return {{block, static_cast<std::int32_t>(16 + text.size())}};
         }},
        {"TwoCopiesOfOneMessageGiveTwoRecords",
         [](DbxWriter& w) -> std::vector<Range> {
             const std::string text = Message("copy");
             const auto size = static_cast<std::int32_t>(16 + text.size());
             w.AddPadding(64);
             const std::int32_t first = w.AddText(text);
             w.AddPadding(64);
             const std::int32_t second = w.AddText(text);
             w.AddPadding(200);
             return {{first, size}, {second, size}};
         }},
        {"FileOf144BytesIsNeverScanned",
         [](DbxWriter& w) -> std::vector<Range> {
             w.Bytes().assign(144, 0);
             std::memcpy(&w.Bytes()[100], "Date:", 5);
             return {};
         }},
        {"OneByteFile",
         [](DbxWriter& w) -> std::vector<Range> {
             w.Bytes().assign(1, 'D');
             return {};
         }},
        {"EmptyFile",
         [](DbxWriter& w) -> std::vector<Range> {
             w.Bytes().clear();
             return {};
         }},
    };
    for (const Case& c : cases) {
        DbxWriter w;
        const std::vector<Range> expected = c.Build(w);
        std::vector<Range> found;
        for (const auto& record : Scan(w.Bytes()))
            found.push_back({record->DataOffset, record->MsgSize});
        EXPECT_EQ(found, expected) << c.Name;
        ExpectSameAsLiteral(w.Bytes(), c.Name);
    }
}

// Folder-like files with every kind of gap between messages, damaged headers, second
// "Date:" lines and flipped bytes.
std::vector<std::uint8_t> GeneratedFile(std::mt19937& random) {
    DbxWriter w(0x100);
    const int messages = 1 + static_cast<int>(random() % 6);
    for (int m = 0; m < messages; ++m) {
        switch (random() % 4) {
            case 0:
                break;
            case 1:
                w.AddPadding(random() % 20);
                break;
            case 2:
                w.AddBytes(std::string(random() % 40, 'Q'));
                break;
            default:
                w.AddPadding(random() % 600);
                break;
        }
        std::string text = Message("m" + std::to_string(m), random() % 1500);
        if (random() % 5 == 0) text.insert(random() % text.size(), "Date: 1 Feb 2003\r\n");
        const std::int32_t first = w.AddText(text, 1 + random() % 512);
        if (random() % 6 == 0) w.PutU32(first, random());  // a damaged block header
    }
    w.AddPadding(random() % 300);
    for (int flips = random() % 4; flips > 0; --flips) {
        w.Bytes()[random() % w.Bytes().size()] = static_cast<std::uint8_t>(random());
    }
    return w.Bytes();
}

// Random bytes over a tiny alphabet, so that "Date:", zero runs and self-offsets occur.
std::vector<std::uint8_t> RandomFile(std::mt19937& random) {
    std::vector<std::uint8_t> bytes(100 + random() % 3000);
    const std::uint8_t alphabet[] = {0, 0, 0, 'D', 'a', 't', 'e', ':', 'x'};
    for (auto& b : bytes) b = alphabet[random() % sizeof alphabet];
    for (int i = 0; i < 8; ++i) {
        const std::size_t at = random() % (bytes.size() - 4);
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(at >> (8 * k));
    }
    return bytes;
}

TEST(RecoveryScan, FastScanMatchesTheLiteralRulesOnGeneratedAndRandomFiles) {
    std::mt19937 random(1234);
    for (int round = 0; round < 150; ++round)
        ExpectSameAsLiteral(GeneratedFile(random), "generated round " + std::to_string(round));
    for (int round = 0; round < 100; ++round)
        ExpectSameAsLiteral(RandomFile(random), "random round " + std::to_string(round));

    // More runs of zero bytes in a page than are listed at a time.
    DbxWriter crowded(0x100);
    std::string runs;
    for (int i = 0; i < 5000; ++i) runs += std::string(18, '\0') + "x";
    for (int m = 0; m < 3; ++m) {
        crowded.AddBytes(runs);
        crowded.AddText(Message("crowded " + std::to_string(m), 2000));
    }
    crowded.AddPadding(200);
    ExpectSameAsLiteral(crowded.Bytes(), "crowded zero runs");
}

TEST(RecoveryScan, LargeFilesMatchTheLiteralRules) {
    // Files of several megabytes, read a page at a time: long messages, gaps of zero bytes
    // across the edges of pages, damaged headers and flipped bytes must come out as the
    // rules give them all the same.
    std::mt19937 random(2024);
    DbxWriter w(0x100);
    for (int m = 0; w.Bytes().size() < (std::size_t{9} << 20); ++m) {
        switch (random() % 5) {
            case 0:
                w.AddPadding(random() % 20);
                break;
            case 1:
                w.AddBytes(std::string(random() % 40, 'Q'));
                break;
            case 2:
                w.AddPadding(random() % 3000);
                break;
            default:
                break;
        }
        std::string text = Message("m" + std::to_string(m), random() % 40000);
        if (random() % 5 == 0) text.insert(random() % text.size(), "Date: 1 Feb 2003\r\n");
        const std::int32_t first = w.AddText(text, random() % 3 == 0 ? 1 + random() % 512 : 512);
        if (random() % 8 == 0) w.PutU32(first, random());
    }
    w.AddPadding(300);
    for (int flips = 0; flips < 40; ++flips) {
        w.Bytes()[random() % w.Bytes().size()] = static_cast<std::uint8_t>(random());
    }
    const std::size_t pageSizes[] = {PagedFile::kDefaultPageBytes, std::size_t{64} * 1024};
    ExpectSameAsLiteral(w.Bytes(), "large file", -1, pageSizes);
    ExpectSameAsLiteral(w.Bytes(), "large file cancelled", 150, pageSizes);
}

TEST(RecoveryScan, CancelStopsWhereTheLiteralRulesStop) {
    // A cancel asked for at a progress point is seen at the next cancel test: the records
    // found so far stay, the candidate under examination gives none.
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        const std::vector<std::uint8_t> bytes = GeneratedFile(random);
        for (const int cancelAfter : {0, 1, 2, 5, 20, 100, 250})
            ExpectSameAsLiteral(bytes,
                                "round " + std::to_string(round) + " cancelled after " +
                                    std::to_string(cancelAfter),
                                cancelAfter);
    }
}

TEST(RecoveryScan, ObserverSeesBeginAndEndHoweverTheScanEnds) {
    DbxWriter w;
    for (int m = 0; m < 40; ++m) {
        w.AddPadding(64);
        w.AddText(Message("m" + std::to_string(m), 200));
    }
    w.AddPadding(200);

    Recorder all;
    const std::size_t total = Scan(w.Bytes(), all).size();
    EXPECT_EQ(total, 40u);
    EXPECT_EQ(all.events, (std::vector<std::string>{"begin Inbox.dbx", "end"}));

    Recorder cancelling;
    cancelling.cancelAfter = static_cast<int>(all.progress.size() / 2);
    const std::size_t partial = Scan(w.Bytes(), cancelling).size();
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, total);
    EXPECT_EQ(cancelling.events, all.events);
}

TEST(RecoveryScan, FileShortenedDuringTheScanEndsIt) {
    // The mail client may write to the file while we scan it. Shortened meanwhile, the
    // file ends where it now ends: the scan finishes normally with what lies before that.
    DbxWriter w;
    for (int m = 0; m < 40; ++m) {
        w.AddPadding(64);
        w.AddText(Message("m" + std::to_string(m), 200));
    }
    w.AddPadding(200);
    testing::TempDir dir;
    const std::string path = dir.Write("Inbox.dbx", w.Bytes());
    const auto shortened = static_cast<std::int64_t>(w.Bytes().size() / 2);

    class Shortening : public ScanObserver {
      public:
        Shortening(std::string path, std::int64_t size) : path_(std::move(path)), size_(size) {}
        void Progress(std::int64_t, std::int64_t, std::int64_t) override {
            if (!done_) std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(size_));
            done_ = true;
        }

      private:
        std::string path_;
        std::int64_t size_;
        bool done_ = false;
    } observer(path, shortened);
    ReaderState reader;
    MessageList list;
    ScanForMessages(reader, path, 80, list, observer, 64);
    EXPECT_GT(list.size(), 0u);
    EXPECT_LT(list.size(), 40u);
    for (const auto& record : list) EXPECT_LE(record->DataOffset + record->MsgSize, shortened);
}

TEST(RecoveryScan, MissingFileIsAnErrorBeforeAnyProgress) {
    testing::TempDir dir;
    const std::string path = dir.File("Gone.dbx");
    ReaderState reader;
    MessageList list;
    Recorder observer;
    try {
        ScanForMessages(reader, path, 80, list, observer);
        FAIL() << "no error";
    } catch (const platform::PlatformError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
    }
    EXPECT_TRUE(observer.events.empty());
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(reader.OpenFile.has_value());
}

// Linear work takes some hundredths of a second for 20 MB in an optimised build; checked
// builds run ten times slower or more, and share the machine with other tests. Quadratic
// work would take hours either way.
#ifdef DORVANE_UNOPTIMIZED_BUILD
constexpr double kSecondsAllowed = 15.0;
#else
constexpr double kSecondsAllowed = 1.0;
#endif

TEST(RecoveryScan, LargeFilesScanInLinearTimeWithoutCopies) {
    // Read literally, the rules search back to the lower bound from every "Date:" and on
    // to the end of the file from every one after a block start: hours for these files.
    constexpr std::size_t kSize = 20u << 20;
    std::vector<std::uint8_t> dates;
    dates.reserve(kSize);
    while (dates.size() < kSize) dates.insert(dates.end(), {'D', 'a', 't', 'e', ':'});

    DbxWriter blockThenDates;
    blockThenDates.AddPadding(64);
    blockThenDates.AddBlock("", 0, 0);
    blockThenDates.Bytes().insert(blockThenDates.Bytes().end(), dates.begin(), dates.end());

    // One message whose first block lies 20 MB below its "Date:": the header window spans
    // all of it, and must be searched where it lies.
    DbxWriter farBlock;
    farBlock.AddPadding(64);
    const std::int32_t block = farBlock.AddBlock(std::string(512, 'x'), 512, 0);
    farBlock.AddBytes(std::string(kSize, 'x'));
    farBlock.AddBytes(Message("far"));
    farBlock.AddPadding(200);

    struct Case {
        const char* Name;
        const std::vector<std::uint8_t>& Bytes;
        std::vector<std::int32_t> Offsets;
    };
    const Case cases[] = {
        {"DatesOnly", dates, {}},
        {"BlockStartThenDates", blockThenDates.Bytes(), {}},
        {"FirstBlockFarBelowItsDate", farBlock.Bytes(), {block}},
    };
    for (const Case& c : cases) {
        testing::TempDir dir;
        const std::string path = dir.Write("Big.dbx", c.Bytes);
        ReaderState reader;
        MessageList list;
        ScanObserver silent;
        testing::LargestAllocation largest;
        const auto started = std::chrono::steady_clock::now();
        ScanForMessages(reader, path, 80, list, silent);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::vector<std::int32_t> offsets;
        for (const auto& record : list) offsets.push_back(record->DataOffset);
        EXPECT_EQ(offsets, c.Offsets) << c.Name;
        EXPECT_LT(seconds, kSecondsAllowed) << c.Name;
        EXPECT_LT(largest.Bytes(), std::size_t{1} << 20) << c.Name;
    }
}

// A folder that grew past 2 GiB, which its own index can no longer reach: a small valid
// folder at the start, then messages below the mark, one whose chain crosses it (its first
// block straddles 2^31 and its second lies above), and one well above, each block holding
// the low 32 bits of its position as the format does. The file is sparse, so it costs no
// disk. The index gives the first message and says it cannot reach the rest; the scan gives
// every message, and each reads back whole at its full position.
TEST(RecoveryScan, FoldersPastTwoGigabytesGiveUpEveryMessage) {
    constexpr std::int64_t kBelow = 0x7FF00000;
    constexpr std::int64_t kAcross = 0x7FFFFF00;
    constexpr std::int64_t kAcrossSecond = 0x80000400;
    constexpr std::int64_t kAbove = 0x90000000;
    constexpr std::int64_t kSize = 0x93000000;  // about 2.3 GiB
    const std::string small = Message("small");
    const std::string below = Message("below");
    const std::string across = Message("across", 700);
    const std::string above = Message("above");

    testing::TempDir dir;
    const std::string path = dir.File("Huge.dbx");
    {
        fixture::MessageSpec first;
        first.Subject = "small";
        first.Text = small;
        const auto start = fixture::BuildMessageFile({first}).Bytes();
        std::ofstream create(path, std::ios::binary);
        create.write(reinterpret_cast<const char*>(start.data()),
                     static_cast<std::streamsize>(start.size()));
    }
    std::filesystem::resize_file(path, kSize);
    {
        std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
        // One block of `text` at `at`, naming `next` as its successor, both by their low
        // 32 bits.
        const auto putBlock = [&](std::int64_t at, const std::string& text, std::int64_t next) {
            DbxWriter w;
            const std::int32_t block = w.AddBlock(
                text, static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 512)), 0);
            w.PutU32(block, static_cast<std::uint32_t>(at));
            w.PutU32(block + 12, static_cast<std::uint32_t>(next));
            file.seekp(at);
            file.write(reinterpret_cast<const char*>(w.Bytes().data() + block), 528);
        };
        putBlock(kBelow, below, 0);
        putBlock(kAcross, across.substr(0, 512), kAcrossSecond);
        putBlock(kAcrossSecond, across.substr(512), 0);
        putBlock(kAbove, above, 0);
        ASSERT_TRUE(file.good());
    }

    ReaderState reader;
    MessageList indexed;
    ReadDbxIndex(reader, path, nullptr, &indexed);
    ASSERT_EQ(indexed.size(), 1u);
    ASSERT_EQ(reader.Warnings.size(), 1u);
    EXPECT_EQ(reader.Warnings[0].Text,
              "file is larger than 2 GiB; its index cannot reach the rest");
    EXPECT_EQ(reader.Warnings[0].What, ReadWarning::Kind::PastIndexReach);
    EXPECT_TRUE(reader.Warnings[0].SalvageHelps);

    MessageList list;
    ScanObserver silent;
    ScanForMessages(reader, path, 80, list, silent);
    std::vector<std::int64_t> offsets;
    for (const auto& record : list) offsets.push_back(record->DataOffset);
    EXPECT_EQ(offsets,
              (std::vector<std::int64_t>{indexed[0]->DataOffset, kBelow, kAcross, kAbove}));
    const std::pair<std::int64_t, const std::string*> texts[] = {
        {kBelow, &below}, {kAcross, &across}, {kAbove, &above}};
    for (const auto& [offset, text] : texts) {
        std::ostringstream read;
        ReadRecoveredText(reader, path, offset, read);
        EXPECT_EQ(read.str(), *text) << offset;
        EXPECT_TRUE(reader.Warnings.empty()) << offset;
    }
}

TEST(RecoveryScan, DemoStoresDamagedInboxGivesItsDatedMessages) {
    // The damaged copy holds the Inbox's first twelve messages at the Inbox's offsets; one
    // of them was saved without a Date line, and a scan for "Date:" cannot find it.
    const std::string damaged = std::string(DORVANE_DEMO_STORE_DIR) + "/Damaged Inbox.dbx";
    const std::string intact = std::string(DORVANE_DEMO_STORE_DIR) + "/Inbox.dbx";
    ReaderState reader;
    MessageList recovered;
    ScanObserver silent;
    ScanForMessages(reader, damaged, 80, recovered, silent);
    MessageList indexed;
    ReadDbxIndex(reader, intact, nullptr, &indexed);
    ASSERT_GE(indexed.size(), 12u);
    std::vector<std::int32_t> dated;
    for (std::size_t i = 0; i < 12; ++i) {
        if (!indexed[i]->ReceivedTime.IsZero()) dated.push_back(indexed[i]->DataOffset);
    }
    ASSERT_EQ(dated.size(), 11u);
    ASSERT_EQ(recovered.size(), dated.size());
    for (std::size_t i = 0; i < recovered.size(); ++i) {
        EXPECT_EQ(recovered[i]->DataOffset, dated[i]);
        std::ostringstream salvaged;
        ReadRecoveredText(reader, damaged, recovered[i]->DataOffset, salvaged);
        std::ostringstream original;
        ReadMessageText(reader, intact, dated[i], original);
        EXPECT_EQ(salvaged.str(), original.str()) << "message at " << dated[i];
    }
}

}  // namespace
}  // namespace dorvane
