// The message list's rules, shared by the window and the command line: which file a folder
// click reads, the list's cell texts, the search and the one sort.

#include <gtest/gtest.h>

#include "listing/folder_load.h"
#include "listing/message_rows.h"
#include "listing/message_search.h"
#include "listing/message_sort.h"
#include "mail_store_builder.h"
#include "store/store_paths.h"

namespace dorvane {
namespace {

// Builds every path with the platform delimiter so the expected strings match on any system.
const std::string D(1, kPathDelimiter);

// Only the file name varies; an empty one is a grouping folder with no file to read.
Toe5_FolderInfo Folder(const std::string& fileName) {
    return {"Name", 1, 0, fileName};
}

TEST(PlanFolderLoad, WhichFileAClickReads) {
    const std::string store = D + "store";
    const std::string other = D + "other";
    const Toe5_FolderInfo inbox = Folder("Inbox.dbx");
    const Toe5_FolderInfo group = Folder("");
    const Toe5_FolderInfo single = Folder(other + D + "Single.dbx");
    const Toe5_FolderInfo storeSingle = Folder(store + D + "Own.dbx");
    struct Row {
        const char* Case;
        std::string Current;
        std::string StoreRoot;
        const Toe5_FolderInfo* Focused;
        std::size_t Nodes;
        bool JustOpened;
        std::string Expected;
        bool Reads;
    };
    // When the current file is a catalogue, the focused folder's file is resolved in the
    // catalogue's own directory, not under the store root. A full path is kept as given. With no
    // focus or a grouping folder, the current file is left unchanged and nothing is read. "/STORE"
    // counts as a different directory from "/store", though the result is the same here. With no
    // store and no current file, the bare name is kept.
    const Row rows[] = {
        {"store folder", store + D + "folders.dbx", store, &inbox, 5, false,
         store + D + "Inbox.dbx", true},
        {"store root given with its delimiter", store + D + "folders.dbx", store + D, &inbox, 5,
         false, store + D + "Inbox.dbx", true},
        {"grouping folder reads nothing", store + D + "Inbox.dbx", store, &group, 5, false,
         store + D + "Inbox.dbx", false},
        {"no focused node reads nothing", store + D + "folders.dbx", store, nullptr, 5, false,
         store + D + "folders.dbx", false},
        {"just-opened single file", other + D + "Single.dbx", store, nullptr, 1, true,
         other + D + "Single.dbx", true},
        {"single file clicked again", other + D + "Single.dbx", store, &single, 1, false,
         other + D + "Single.dbx", true},
        {"single file of the store clicked again", store + D + "Own.dbx", store, &storeSingle, 1,
         false, store + D + "Own.dbx", true},
        {"folder of a catalogue elsewhere", other + D + "folders.dbx", store, &inbox, 4, false,
         other + D + "Inbox.dbx", true},
        {"next folder of a catalogue elsewhere", other + D + "Inbox.dbx", store, &group, 4, false,
         other + D + "Inbox.dbx", false},
        {"lone folder of the store's catalogue", store + D + "folders.dbx", store, &inbox, 1, false,
         store + D + "Inbox.dbx", true},
        {"lone folder of a catalogue elsewhere", other + D + "folders.dbx", store, &inbox, 1, false,
         other + D + "Inbox.dbx", true},
        {"store directory compared case-sensitively", D + "STORE" + D + "folders.dbx", store,
         &inbox, 5, false, D + "STORE" + D + "Inbox.dbx", true},
        {"no store and no catalogue", "", "", &inbox, 5, false, "Inbox.dbx", true},
    };
    for (const Row& row : rows) {
        const FolderLoadPlan plan =
            PlanFolderLoad(row.Current, row.StoreRoot, row.Focused, row.Nodes, row.JustOpened);
        EXPECT_EQ(plan.CurrentMailFile, row.Expected) << row.Case;
        EXPECT_EQ(plan.ReadIndex, row.Reads) << row.Case;
        // Every plan that reads must point at a message file, never at the catalogue.
        if (plan.ReadIndex) {
            EXPECT_FALSE(IsCatalogueFile(plan.CurrentMailFile)) << row.Case;
        }
    }
}

TEST(MessageRowText, ColumnsAsShown) {
    Toe5_MessageInfo message;
    message.FromName = "Alice \xE9";
    message.ReplyTo = "reply";
    message.ToName = "to";
    message.Subject = "subject";
    message.DataOffset = -5;
    // The largest 32-bit size and a negative offset must print as plain signed decimals.
    message.MsgSize = 2147483647;
    const std::pair<int, std::string> cells[] = {
        {0, "Alice \xE9"}, {1, "reply"}, {2, "to"}, {3, "subject"}, {5, "-5"}, {6, "2147483647"},
    };
    for (const auto& [column, text] : cells) EXPECT_EQ(MessageRowText(message, column), text);
    EXPECT_EQ(kMessageColumnCaptions[kPositionColumn], "Position");
}

// The keyed sort must give CompareMessages' order: every neighbour pair in order, for every
// column and both directions, on texts that differ in case, by a prefix, by bytes above
// 127, and on sizes and times that include negatives and missing times.
TEST(SortMessages, FollowsCompareMessages) {
    const std::pair<std::string, std::int32_t> seeds[] = {
        {"alpha", 5},
        {"ALPHA", -3},
        {"Alph", 0},
        {"\xE9t\xE9", 7},
        {"beta", 2147483647},
        {"9 lives", 12},
        {"Zed", -2147483647 - 1},
        {"", 5},
        {"zed", 1},
        {"alpha ", 40},
    };
    MessageList list;
    std::uint64_t tick = 127000000000000000ULL;
    for (const auto& [text, number] : seeds) {
        auto m = std::make_shared<Toe5_MessageInfo>();
        m->FromName = m->ReplyTo = m->ToName = m->Subject = text;
        m->MsgSize = number;
        // Gives positive, negative and zero positions, down to half of the smallest 32-bit value.
        m->DataOffset = -number / 2;
        // Some share a time, one has none (now), the rest differ by a millisecond.
        m->ReceivedTime = number == 5 ? FileTime{} : FileTime::FromTicks(tick);
        // The clock advances only after odd numbers, so each even seed shares its time with the
        // next message: 10,000 ticks is one millisecond.
        tick += number % 2 == 0 ? 0 : 10000;
        list.push_back(std::move(m));
    }
    // One "now" is taken so every comparison treats the missing time the same way.
    const LocalDateTime now = platform::LocalNow();
    for (int column = 0; column < kMessageColumnCount; ++column) {
        for (const bool descending : {true, false}) {
            MessageList sorted = list;
            SortMessages(sorted, static_cast<MessageColumn>(column), descending);
            ASSERT_EQ(sorted.size(), list.size());
            // Checking each neighbour pair is enough: if the comparison is consistent, the whole
            // list is then ordered.
            for (std::size_t i = 1; i < sorted.size(); ++i) {
                EXPECT_LE(CompareMessages(*sorted[i - 1], *sorted[i],
                                          static_cast<MessageColumn>(column), descending, now),
                          0)
                    << "column " << column << (descending ? " descending" : " ascending") << " at "
                    << i;
            }
        }
    }
}

std::shared_ptr<const Toe5_MessageInfo> Message(std::string from, std::string replyTo,
                                                std::string to, std::string subject,
                                                std::uint64_t received = 0, std::int32_t size = 0,
                                                std::int32_t offset = 0) {
    auto m = std::make_shared<Toe5_MessageInfo>();
    m->FromName = std::move(from);
    m->ReplyTo = std::move(replyTo);
    m->ToName = std::move(to);
    m->Subject = std::move(subject);
    m->ReceivedTime = FileTime::FromTicks(received);
    m->MsgSize = size;
    m->DataOffset = offset;
    return m;
}

// A stored time whose local date is the given day at the given hour.
std::uint64_t LocalDay(int year, int month, int day, int hour = 0) {
    // Subtracts the current UTC offset, converted to ticks at 10,000,000 per second, so the stored
    // time shows as that local day and hour.
    return fixture::FileTimeOf(year, month, day, hour) -
           static_cast<std::uint64_t>(platform::CurrentUtcOffsetSeconds() * 10'000'000LL);
}

TEST(ApplySearch, NarrowsByEveryActiveCriterion) {
    const MessageList all = {
        Message("Ann", "", "Bob", "Holiday", LocalDay(2004, 8, 21, 12)),
        Message("Carl", "ann@x", "Bob", "Invoice", LocalDay(2004, 8, 22, 0)),
        Message("Dora", "", "Eve", "holiday", LocalDay(2004, 8, 23, 9)),
        Message("Ann", "", "Eve", "Holiday plans", 0),
    };
    const LocalDateTime aug22{2004, 8, 22, 0, 0, 0, 0};
    const LocalDateTime aug23{2004, 8, 23, 0, 0, 0, 0};
    struct Row {
        const char* Name;
        SearchCriteria Criteria;
        std::vector<std::string> Subjects;
    };
    // "ann" matches only Carl's reply-to "ann@x", because matching is case-sensitive. "  Ann\t" is
    // trimmed to "Ann". The fourth field bounds dates from above and the fifth from below, and a
    // message at exactly midnight on Aug 22 fails both. Bounds of Aug 23 and Aug 22 then keep
    // nothing: Aug 22 00:00 is excluded and Aug 23 09:00 is not before Aug 23.
    const Row rows[] = {
        {"FromAlsoMatchesReplyTo", {"ann", "", "", {}, {}}, {"Invoice"}},
        {"CaseSensitiveAndTrimmed", {"  Ann\t", "", "", {}, {}}, {"Holiday", "Holiday plans"}},
        {"AllTextCriteria", {"Ann", "Eve", "Holiday", {}, {}}, {"Holiday plans"}},
        {"BlanksAreNoCriterion",
         {"   ", "", "", {}, {}},
         {"Holiday", "Invoice", "holiday", "Holiday plans"}},
        {"MidnightPassesNeitherBound", {"", "", "", aug22, {}}, {"Holiday"}},
        {"AfterKeepsFromTheBoundOn", {"", "", "", {}, aug22}, {"holiday", "Holiday plans"}},
        {"BetweenTwoDays", {"", "", "", aug23, aug22}, {}},
        {"AfterLaterThanBeforeKeepsNothing", {"", "", "", aug22, aug23}, {}},
    };
    for (const Row& row : rows) {
        MessageList list = all;
        ApplySearch(list, row.Criteria);
        std::vector<std::string> subjects;
        for (const auto& m : list) subjects.push_back(m->Subject);
        EXPECT_EQ(subjects, row.Subjects) << row.Name;
    }
}

TEST(SortMessages, ColumnsAndDirections) {
    const MessageList all = {
        Message("bob", "", "", "b", LocalDay(2003, 1, 1), 5, 900),
        Message("Alice", "", "", "A", LocalDay(2005, 1, 1), -1, 80),
        Message("1st", "", "", "\xE9", LocalDay(2004, 1, 1), 0, 1000),
    };
    const auto froms = [](const MessageList& list) {
        std::vector<std::string> out;
        for (const auto& m : list) out.push_back(m->FromName);
        return out;
    };
    struct Row {
        MessageColumn Column;
        bool Descending;
        std::vector<std::string> Expected;
    };
    // From ignores case and puts digits first: "1st" < "Alice" < "bob". Subject does not fold
    // 0xE9, so it sorts after ASCII letters. Received descending puts 2005 first. Size compares as
    // signed, so -1 < 0 < 5.
    const Row rows[] = {
        {MessageColumn::From, true, {"bob", "Alice", "1st"}},
        {MessageColumn::From, false, {"1st", "Alice", "bob"}},
        {MessageColumn::Subject, false, {"Alice", "bob", "1st"}},  // 0xE9 is not folded
        {MessageColumn::Received, true, {"Alice", "1st", "bob"}},
        {MessageColumn::Size, false, {"Alice", "1st", "bob"}},
        {MessageColumn::Position, false, {"Alice", "bob", "1st"}},  // 80 < 900 < 1000 as numbers
    };
    for (const Row& row : rows) {
        MessageList list = all;
        SortMessages(list, row.Column, row.Descending);
        EXPECT_EQ(froms(list), row.Expected) << static_cast<int>(row.Column) << row.Descending;
    }
    // ASCII case is ignored, and a prefix sorts before the longer text.
    EXPECT_EQ(CompareListTexts("abc", "ABC"), 0);
    EXPECT_LT(CompareListTexts("ab", "abc"), 0);
}

}  // namespace
}  // namespace dorvane
