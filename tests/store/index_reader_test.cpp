/*
 * Checks how a .dbx index is read: ReadDbxIndex fills a shared folder or message list, while
 * ForEachIndexRecord hands each record to a callback. Each fixture read writes a DbxWriter image
 * to a temporary file, reads it both ways with one ReaderState and requires the two to agree
 * record for record. The cases trace how entries decode into record fields, the order in which
 * nodes and their links are walked, and how cycles, repeats, stray offsets and very deep chains
 * are met. They also cover which records count as folders, what happens when a file is missing,
 * and a demo store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>

#include "../temp_dir.h"
#include "dbx_writer.h"
#include "mail_store_builder.h"
#include "platform/platform_error.h"
#include "store/store_paths.h"
#include "store/uoexpress.h"

namespace dorvane {
namespace {

using fixture::DbxWriter;
using fixture::Entry;
using fixture::Property;

// Each test gets its own temporary directory and ReaderState; a test that reads more than once
// reuses the same reader_, which carries OpenFile between calls.
class IndexReaderTest : public ::testing::Test {
  protected:
    // Every case also walks the index record by record, which must give the same records
    // in the same order.
    MessageList ReadMessages(const DbxWriter& w, const std::string& name = "Inbox.dbx") {
        // The name matters: only a file named exactly folders.dbx is read as a catalogue, so
        // messages default to Inbox.dbx and ReadFolders always writes folders.dbx.
        const std::string path = dir_.Write(name, w.Bytes());
        MessageList messages;
        ReadDbxIndex(reader_, path, nullptr, &messages);
        std::vector<Toe5_MessageInfo> streamed;
        ForEachIndexRecord(reader_, path, nullptr,
                           [&](const Toe5_MessageInfo& m) { streamed.push_back(m); });
        // The stream gives values and the list gives shared pointers, so a record named twice must
        // appear twice in both.
        ExpectSameRecords(streamed, messages);
        return messages;
    }
    FolderList ReadFolders(const DbxWriter& w) {
        const std::string path = dir_.Write("folders.dbx", w.Bytes());
        FolderList folders;
        ReadDbxIndex(reader_, path, &folders, nullptr);
        std::vector<Toe5_FolderInfo> streamed;
        ForEachIndexRecord(
            reader_, path, [&](const Toe5_FolderInfo& f) { streamed.push_back(f); }, nullptr);
        ExpectSameRecords(streamed, folders);
        return folders;
    }
    // The ASSERT on size only leaves this helper, not the calling test, which goes on to its own
    // checks.
    template <typename Record>
    static void ExpectSameRecords(const std::vector<Record>& streamed,
                                  const std::vector<std::shared_ptr<const Record>>& listed) {
        ASSERT_EQ(streamed.size(), listed.size());
        for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(streamed[i], *listed[i]) << i;
    }
    // A message record whose only property is a subject naming it.
    static std::int32_t Named(DbxWriter& w, const std::string& name) {
        return w.AddRecord({Property::Text(0x08, name)});
    }
    static std::vector<std::string> Subjects(const MessageList& messages) {
        std::vector<std::string> subjects;
        for (const auto& message : messages) subjects.push_back(message->Subject);
        return subjects;
    }

    testing::TempDir dir_;
    // The missing-file test checks that OpenFile is still empty after an open fails.
    ReaderState reader_;
};

TEST_F(IndexReaderTest, DecodesEveryMessagePropertyInTableOrder) {
    DbxWriter w;
    // Ids with the 0x80 bit hold their value directly. 0x04 and 0x84 both set DataOffset, and the
    // later 0x84 gives 0x5000. MsgSize comes from 0x91 (4242), while 0x11 sets nothing that the
    // expected record holds.
    const std::int32_t record = w.AddRecord({
        Property::Value(0x80, 0x123), Property::Number24(0x01, 0x030201),
        Property::Time(0x02, 0x0102030405060708ULL), Property::Number32(0x04, 0x11223344),
        Property::Text(0x07, "<id@example.org>"), Property::Text(0x08, "Subject"),
        Property::Text(0x09, "nine"), Property::Text(0x0A, "ten"), Property::Text(0x0B, "eleven"),
        Property::Text(0x0D, "Bob"), Property::Text(0x0E, "Ann"),
        Property::Time(0x12, 0x01C3D3F1A2B3C4D5ULL), Property::Text(0x13, "Al"),
        Property::Text(0x1A, "1a"), Property::Text(0x1B, "1b"),
        Property::Value(0x11, 999),                                  // not the size
        Property::Value(0x91, 4242), Property::Value(0x84, 0x5000),  // later than 0x04: wins
    });
    // A record with none of them after it: nothing of the first may stay in it.
    const std::int32_t bare = w.AddRecord({Property::Value(0x70, 0)});
    // The item count acts only as a gate: zero yields nothing, and any other value, even a
    // negative one or one below the number listed, lets the whole walk through.
    w.SetMessageRoot(w.AddNode({{record, 0}, {bare, 0}}));
    w.SetItemCount(2);

    const MessageList messages = ReadMessages(w);
    ASSERT_EQ(messages.size(), 2u);
    // Id 0x70 fills no field, so the second record must equal a default record apart from
    // RecordOffset, with nothing carried over from the first.
    Toe5_MessageInfo bareRecord;
    bareRecord.RecordOffset = bare;
    EXPECT_EQ(*messages[1], bareRecord);
    Toe5_MessageInfo expected;
    expected.Value80 = 0x123;
    expected.Value01 = 0x030201;
    expected.Time02 = FileTime::FromTicks(0x0102030405060708ULL);
    expected.DataOffset = 0x5000;
    expected.Text07 = "<id@example.org>";
    expected.Subject = "Subject";
    expected.Text09 = "nine";
    expected.Text0A = "ten";
    expected.Text0B = "eleven";
    expected.FromName = "Bob";
    expected.ReplyTo = "Ann";
    expected.ReceivedTime = FileTime::FromTicks(0x01C3D3F1A2B3C4D5ULL);
    expected.ToName = "Al";
    expected.Text1A = "1a";
    expected.Text1B = "1b";
    expected.MsgSize = 4242;
    expected.RecordOffset = record;
    EXPECT_EQ(*messages[0], expected);
}

TEST_F(IndexReaderTest, EntryBytesSplitIntoIdAndNumber) {
    // 80 23 01 00: id 0x80, direct 0x123. 08 10 00 00: id 0x08, text 16 bytes in.
    DbxWriter w;
    const std::int32_t record =
        w.AddRecord({Property::Raw(0x81, ""), Property::At(0x08, 16),
                     Property::Raw(0x07, std::string(16, 'x') + "hello" + '\0'),
                     Property::Raw(0x09, "no end")});
    // Overwrites the first entry with 0x00012380: the low byte gives id 0x80 and the upper three
    // bytes give 0x000123 as the direct value.
    w.PutU32(record + 12, 0x00012380);
    w.SetMessageRoot(w.AddNode({{record, 0}}));
    w.SetItemCount(1);
    const MessageList messages = ReadMessages(w);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->Value80, 0x123);
    // Offset 16 into the data area falls inside 0x07's text, just past its 16 'x' bytes, so
    // Subject and Text07 end at the same NUL.
    EXPECT_EQ(messages[0]->Subject, "hello");
    EXPECT_EQ(messages[0]->Text07, std::string(16, 'x') + "hello");
    EXPECT_EQ(messages[0]->Text09, "");  // runs off the data area without a NUL
}

TEST_F(IndexReaderTest, ZeroEntryCountMeansEighteenInMessageRecords) {
    DbxWriter w;
    std::vector<Property> properties(17, Property::Value(0x70, 0));
    properties.push_back(Property::Text(0x08, "eighteenth"));
    // If a stored count of zero were read as zero entries, the eighteenth property would go unread
    // and Subject would stay empty.
    const std::int32_t record = w.AddRecord(properties, {.StoredCount = 0, .BodyLength = {}});
    w.SetMessageRoot(w.AddNode({{record, 0}}));
    w.SetItemCount(1);
    const MessageList messages = ReadMessages(w);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->Subject, "eighteenth");
}

TEST_F(IndexReaderTest, WalksFirstLinkThenSecondThenEntriesWithTheirChildren) {
    DbxWriter w;
    const std::int32_t a = w.AddNode({{Named(w, "first link"), 0}});
    const std::int32_t b = w.AddNode({{Named(w, "second link"), 0}});
    const std::int32_t child = w.AddNode({{Named(w, "child of entry 1"), 0}});
    const std::int32_t r1 = Named(w, "entry 1");
    const std::int32_t r2 = Named(w, "entry 2");
    // Order: the first link's subtree, then the second link's subtree, then each entry followed by
    // its child's subtree.
    w.SetMessageRoot(w.AddNode({{r1, child}, {r2, 0}}, /*first=*/a, /*second=*/b));
    w.SetItemCount(5);
    EXPECT_EQ(Subjects(ReadMessages(w)),
              (std::vector<std::string>{"first link", "second link", "entry 1", "child of entry 1",
                                        "entry 2"}));
}

TEST_F(IndexReaderTest, NodeReachedThroughFirstLinkIsNotWalkedAgain) {
    // Root's first link reaches A, whose own first link reaches B; root's second link is B
    // too, and by then B has been visited.
    DbxWriter w;
    const std::int32_t b = w.AddNode({{Named(w, "B"), 0}});
    const std::int32_t a = w.AddNode({{Named(w, "A"), 0}}, b);
    // B is reached by A's first link, by the root's second link and by the root's entry child, yet
    // it is listed only once, at the first of these.
    w.SetMessageRoot(w.AddNode({{Named(w, "root"), b}}, a, b));
    w.SetItemCount(-1);  // a negative count still opens the gate
    EXPECT_EQ(Subjects(ReadMessages(w)), (std::vector<std::string>{"B", "A", "root"}));
}

TEST_F(IndexReaderTest, CyclesAreWalkedOnce) {
    DbxWriter w;
    const std::int32_t selfRecord = Named(w, "self");
    const std::int32_t self = w.AddNode({{selfRecord, 0}});
    w.SetNodeLinks(self, self, self);
    const std::int32_t x = w.AddNode({{Named(w, "x"), 0}});
    const std::int32_t y = w.AddNode({{Named(w, "y"), x}}, x);
    w.SetNodeLinks(x, y, 0);
    // Entry record 0 names no message, but its child y is still walked.
    const std::int32_t root = w.AddNode({{Named(w, "root"), self}, {0, y}});
    w.SetNodeEntry(self, 0, {selfRecord, root});  // a child that is an ancestor
    w.SetMessageRoot(root);
    // Four subjects come out although the count is 3. Walk: root; its child self, whose links and
    // whose child lead back to nodes already visited; then y's first link x, whose link back to y
    // is skipped; then y itself.
    w.SetItemCount(3);
    EXPECT_EQ(Subjects(ReadMessages(w)), (std::vector<std::string>{"root", "self", "x", "y"}));
}

TEST_F(IndexReaderTest, ItemCountZeroGivesNothing) {
    DbxWriter w;
    w.SetMessageRoot(w.AddNode({{Named(w, "hidden"), 0}}));
    w.SetItemCount(0);
    EXPECT_TRUE(ReadMessages(w).empty());
}

TEST_F(IndexReaderTest, RecordNamedTwiceIsAppendedTwiceAndShared) {
    DbxWriter w;
    const std::int32_t record = Named(w, "twice");
    w.SetMessageRoot(w.AddNode({{record, 0}, {record, 0}}));
    w.SetItemCount(2);
    const MessageList messages = ReadMessages(w);
    ASSERT_EQ(messages.size(), 2u);
    // The repeat gives the same object, not a copy.
    EXPECT_EQ(messages[0].get(), messages[1].get());
}

TEST_F(IndexReaderTest, LargeIndexKeepsTheWalkOrderSharingAndGaps) {
    // Enough records for the reader to make them on several threads at once: the list must
    // still follow the walk, share a record named twice and leave out what is no record.
    constexpr int kRecords = 70'000;
    struct Case {
        const char* Name;
        bool Shuffled;  // the index names the records out of the file's order
        bool Repeats;   // and names some of them twice
    };
    for (const Case c : {Case{"file order", false, false}, Case{"shuffled, repeats", true, true}}) {
        SCOPED_TRACE(c.Name);
        DbxWriter w;
        std::vector<std::int32_t> records;
        for (int i = 0; i < kRecords; ++i) records.push_back(Named(w, "m" + std::to_string(i)));
        std::vector<int> order(kRecords);
        std::iota(order.begin(), order.end(), 0);
        if (c.Shuffled) std::shuffle(order.begin(), order.end(), std::mt19937(11));
        std::vector<Entry> entries;
        std::size_t named = 0;
        for (const int i : order) {
            entries.push_back({records[i], 0});
            ++named;
            if (c.Repeats && i % 1000 == 0) {
                entries.push_back({records[i], 0});
                ++named;
            }
            // An offset four bytes into a record is not a record start, so it adds nothing and is
            // not counted in named.
            if (i % 997 == 0) entries.push_back({records[i] + 4, 0});  // inside a record
        }
        w.SetMessageRoot(w.AddNode(entries));
        w.SetItemCount(kRecords);

        const MessageList messages = ReadMessages(w);
        // The size check covers repeats and gaps; the front check and the map below cover the walk
        // order and the sharing, since any subject seen again must carry the same pointer.
        ASSERT_EQ(messages.size(), named);
        EXPECT_EQ(messages.front()->Subject, "m" + std::to_string(order.front()));
        std::map<std::string, const Toe5_MessageInfo*> bySubject;
        for (const auto& message : messages) {
            const auto [known, added] = bySubject.emplace(message->Subject, message.get());
            EXPECT_EQ(known->second, message.get()) << message->Subject;
        }
        EXPECT_EQ(bySubject.size(), static_cast<std::size_t>(kRecords));
    }
}

TEST_F(IndexReaderTest, OverlappingNodesListWhatTheirEntriesName) {
    // Each node claims entries up to the end of the file, so every node's entries run over
    // the nodes after it: the walk names far more entries than the file has room for.
    DbxWriter w;
    const std::int32_t first = Named(w, "first");
    const std::int32_t second = Named(w, "second");
    std::int32_t next = 0;
    for (int i = 0; i < 8; ++i) {
        next = w.AddNode({{first, 0}, {second, 0}, {first, 0}}, next);
        // Each node in the chain, joined by first links, claims a count far past the end of the
        // file, so its entries run into the bytes of the nodes after it.
        w.SetNodeEntryCount(next, 0xFFFFFF);
    }
    w.SetMessageRoot(next);
    w.SetItemCount(3);
    const MessageList messages = ReadMessages(w);
    // Only a lower bound is checked; the exact number depends on how the reader takes entries from
    // bytes beyond each node.
    EXPECT_GT(messages.size(), 8u * 3u);
}

TEST_F(IndexReaderTest, AppendsAfterWhatTheListHolds) {
    DbxWriter w;
    w.SetMessageRoot(w.AddNode({{Named(w, "new"), 0}}));
    w.SetItemCount(1);
    // The list already holds one default record; reading must append after it and keep it.
    MessageList messages{std::make_shared<const Toe5_MessageInfo>()};
    ReadDbxIndex(reader_, dir_.Write("Inbox.dbx", w.Bytes()), nullptr, &messages);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]->Subject, "new");
}

TEST_F(IndexReaderTest, NoListMeansNoFileOpened) {
    const std::string missing = dir_.File("missing.dbx");
    FolderList folders;
    // missing.dbx is not the catalogue, so folders are never wanted from it and no list is left to
    // read; no open is tried and nothing is thrown, and the same holds with both lists null.
    EXPECT_NO_THROW(ReadDbxIndex(reader_, missing, &folders, nullptr));
    EXPECT_NO_THROW(ReadDbxIndex(reader_, dir_.File("folders.dbx"), nullptr, nullptr));
}

TEST_F(IndexReaderTest, MissingFileRaisesCannotOpenWithThePath) {
    MessageList messages;
    const std::string missing = dir_.File("missing.dbx");
    try {
        ReadDbxIndex(reader_, missing, nullptr, &messages);
        FAIL() << "no error";
    } catch (const platform::PlatformError& error) {
        // The error text names the full path passed in.
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
    }
    EXPECT_FALSE(reader_.OpenFile.has_value());
}

TEST_F(IndexReaderTest, ChainOfAMillionNodesDoesNotExhaustTheStack) {
    constexpr int kNodes = 1'000'000;
    DbxWriter w;
    const std::int32_t record = Named(w, "deep");
    // Reserving room up front avoids repeated growth while a million nodes are appended.
    w.Bytes().reserve(w.Bytes().size() + kNodes * 36);
    std::int32_t next = 0;
    // Each node's first link is the node made before it, so the walk descends a million levels,
    // which recursion on the call stack could not survive.
    for (int i = 0; i < kNodes; ++i) next = w.AddNode({{record, 0}}, next);
    w.SetMessageRoot(next);
    w.SetItemCount(1);
    // Each node names the same record, so the list holds a million pointers to one shared record.
    EXPECT_EQ(ReadMessages(w).size(), static_cast<std::size_t>(kNodes));
}

// A record is admitted as a folder if it holds 0x03 (file name) or 0x06. 0x80 and 0x81 fill
// FolderId and ParentId, and 0x02 fills the name.
TEST_F(IndexReaderTest, CatalogueRulesAdmitFoldersBy03Or06) {
    DbxWriter w;
    const std::int32_t full =
        w.AddRecord({Property::Value(0x80, 7), Property::Value(0x81, 1),
                     Property::Text(0x02, "Inbox"), Property::Text(0x03, "Inbox.dbx")});
    const std::int32_t grouping =
        w.AddRecord({Property::Text(0x02, "Group"), Property::Value(0x06, 0)});
    const std::int32_t nameOnly = w.AddRecord({Property::Text(0x02, "not a folder")});
    const std::int32_t zeroCount =
        w.AddRecord({Property::Text(0x03, "x.dbx")}, {.StoredCount = 0, .BodyLength = {}});
    w.SetCatalogueRoot(
        w.AddNode({{full, 0}, {grouping, 0}, {nameOnly, 0}, {zeroCount, 0}, {full, 0}}));
    w.SetItemCount(4);

    const FolderList folders = ReadFolders(w);
    // Five entries: nameOnly and zeroCount are dropped, and the repeated full is listed twice with
    // equal contents.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(*folders[0], (Toe5_FolderInfo{"Inbox", 7, 1, "Inbox.dbx"}));
    EXPECT_EQ(*folders[1], (Toe5_FolderInfo{"Group", 0, 0, ""}));
    EXPECT_EQ(*folders[2], *folders[0]);
}

TEST_F(IndexReaderTest, OnlyTheExactNameFoldersDbxIsACatalogue) {
    DbxWriter w;
    const std::int32_t record =
        w.AddRecord({Property::Text(0x03, "a.dbx"), Property::Text(0x08, "msg")});
    const std::int32_t node = w.AddNode({{record, 0}});
    w.SetCatalogueRoot(node);
    w.SetMessageRoot(node);
    w.SetItemCount(1);
    FolderList folders;
    MessageList messages;
    // Folders.dbx differs from folders.dbx only in case, so no folders are read, while messages
    // come from the same node.
    ReadDbxIndex(reader_, dir_.Write("Folders.dbx", w.Bytes()), &folders, &messages);
    EXPECT_TRUE(folders.empty());
    EXPECT_EQ(messages.size(), 1u);
    const std::string store = std::string("store") + kPathDelimiter;
    // IsCatalogueFile looks at the file-name part of the path, which must match exactly.
    EXPECT_TRUE(IsCatalogueFile(store + "folders.dbx"));
    EXPECT_FALSE(IsCatalogueFile(store + "folders.dbx.bak"));
}

TEST(DemoStore, ListsItsFoldersAndMessages) {
    // DORVANE_DEMO_STORE_DIR comes from the build.
    const std::string store = std::string(DORVANE_DEMO_STORE_DIR) + kPathDelimiter;
    ReaderState reader;
    FolderList folders;
    ReadDbxIndex(reader, store + "folders.dbx", &folders, nullptr);
    ASSERT_GE(folders.size(), 10u);
    EXPECT_EQ(folders[0]->FolderName, "Outlook Express");
    for (const auto& folder : folders) {
        // A folder with no file name holds no messages, so it is skipped.
        if (folder->FileName.empty()) continue;
        MessageList messages;
        ReadDbxIndex(reader, store + folder->FileName, nullptr, &messages);
        if (folder->FileName == "Damaged Inbox.dbx") {
            // The damaged file must be read without throwing and yield an empty list.
            EXPECT_TRUE(messages.empty());
        } else {
            EXPECT_FALSE(messages.empty()) << folder->FileName;
        }
    }
}

}  // namespace
}  // namespace dorvane
