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
    EXPECT_EQ(UncodedCriterionNotice("\xE2\x82\xAC", "windows-1251"),
              "\"\xE2\x82\xAC\" cannot be found: windows-1251 has no code for some of its "
              "characters. Choose the mail's Character Set in the Actions menu.");
}

TEST(WindowTexts, StoreExportNotice) {
    ExportTally clean;
    clean.Folders = 3;
    clean.Written = 8;
    ExportTally failed = clean;
    failed.ReadFailures = 1;
    failed.WriteFailures = 2;
    failed.FirstFailedPath = "out/Inbox/2_x.eml";
    failed.Failures = {"store/Gone.dbx: No such file or directory", "out/Inbox: 2 messages"};
    failed.BesideFailures = 1;
    ExportTally damaged = clean;
    damaged.Warnings = {{"store/Inbox.dbx", {"the message text at offset 4096 is cut"}},
                        {"store/Sent.dbx", {"the index node at offset 512 is out of range"}}};
    ExportTally unlisted = clean;
    unlisted.WriteFailures = 1;
    unlisted.FirstFailedPath = "out/Inbox/1_x.eml";
    const std::string counts = "3 folders, 8 messages written, 0 messages recovered, 0 unchanged, ";
    const struct {
        ExportTally Tally;
        bool Cancelled;
        std::string Manifest;
        std::string Notice;
    } cases[] = {
        {clean, false, "", "The store was exported to out.\n" + counts + "0 failures."},
        {clean, true, "out/manifest.jsonl",
         "Export cancelled; what was written until then is in out.\n" + counts +
             "0 failures.\nManifest: out/manifest.jsonl"},
        {failed, false, "",
         "The store was exported to out.\n" + counts +
             "3 failures.\n1 attachment could not be written.\n"
             "First failure: store/Gone.dbx: No such file or directory"},
        // Damage the run wrote around is told too, even though nothing failed.
        {damaged, false, "",
         "The store was exported to out.\n" + counts +
             "0 failures.\n2 warnings about damaged files; the first: store/Inbox.dbx: the "
             "message text at offset 4096 is cut"},
        // A failure the run did not describe still names its path.
        {unlisted, false, "",
         "The store was exported to out.\n" + counts +
             "1 failures.\n1 message could not be written.\nout/Inbox/1_x.eml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoreExportNotice("out", c.Tally, c.Cancelled, c.Manifest), c.Notice);
    }
    damaged.Warnings.pop_back();
    EXPECT_EQ(DamageNotice(damaged.Warnings),
              "1 warning about a damaged file: store/Inbox.dbx: the message text at offset "
              "4096 is cut");
    EXPECT_EQ(ExportingFolderTitle("Outlook Express/Inbox"), "Exporting Outlook Express/Inbox");
}

}  // namespace
}  // namespace dorvane::ui
