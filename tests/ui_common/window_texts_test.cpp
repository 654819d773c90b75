// The status bar's notes, which both windows show: what a user is told about damage.

#include <gtest/gtest.h>

#include "store/store_paths.h"
#include "ui/common/window_texts.h"

namespace dorvane::ui {
namespace {

using Kind = ReadWarning::Kind;

TEST(WindowTexts, FileWarningsNote) {
    const ReadWarning damage{"node at 0x400 lies past the end", false, Kind::Damage};
    const ReadWarning salvage{"record at 0x900 cut", true, Kind::Damage};
    const ReadWarning missesText{"the index lists no message", true, Kind::IndexMissesText};
    const struct {
        std::vector<ReadWarning> Warnings;
        std::size_t Listed;
        std::string Note;
    } cases[] = {
        {{}, 20, ""},
        {{damage}, 20, "File damaged: node at 0x400 lies past the end"},
        {{damage, salvage, salvage},
         3,
         "File damaged: node at 0x400 lies past the end (and 2 more)"},
        {{salvage}, 3, "File damaged: record at 0x900 cut; use Recover to look for more messages"},
        {{damage, missesText}, 0, "Index damaged: use Recover to look for more messages"},
        // Once the index lists something, the damage itself is what the user needs to know.
        {{damage, missesText}, 1, "File damaged: node at 0x400 lies past the end (and 1 more)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileWarningsNote(c.Warnings, c.Listed), c.Note) << c.Note;
    }
}

TEST(WindowTexts, CountsAndTitles) {
    EXPECT_EQ(MessageCountText(1), "1 message");
    EXPECT_EQ(MessageCountText(0), "0 messages");
    EXPECT_EQ(SearchCountText(5, 20), "Search: 5 of 20 shown");
    EXPECT_EQ(RecoveredNotice(1), "1 messages recovered.");
    const std::string inbox = std::string("store") + kPathDelimiter + "Inbox.dbx";
    EXPECT_EQ(ExtractingTitle(inbox), "processing---Inbox.dbx");
    EXPECT_EQ(ScanningTitle(inbox), "Scaning the mailbox---Inbox.dbx");
    EXPECT_EQ(AnalyzingTitle(inbox), "Analyzing the mailbox---Inbox.dbx");
}

}  // namespace
}  // namespace dorvane::ui
