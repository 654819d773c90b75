// The steps of Open DBX File and Recover that both windows share: what they do to the
// browsing state and what they leave the window to tell.

#include <gtest/gtest.h>

#include <filesystem>

#include "../temp_dir.h"
#include "mail_store_builder.h"
#include "ui/common/mail_file_steps.h"
#include "ui/common/window_texts.h"

namespace dorvane::ui {
namespace {

std::vector<fixture::MessageSpec> Mails(int count) {
    std::vector<fixture::MessageSpec> mails;
    for (int n = 0; n < count; ++n) {
        fixture::MessageSpec m;
        m.From = "ann@example.org";
        m.Subject = "Mail " + std::to_string(n);
        m.Text = fixture::ComposeMessageText(m, "Tue, 6 Jan 2004 14:05:00 +0100", "Body.\r\n");
        mails.push_back(m);
    }
    return mails;
}

// A folder whose messages are all there but whose index lists none of them.
std::vector<std::uint8_t> FolderWithoutIndex() {
    fixture::DbxWriter w(fixture::DbxWriter::kRealHeaderSize);
    for (const auto& mail : Mails(3)) fixture::AddMessage(w, mail);
    return w.Bytes();
}

// A state as a window has it while browsing: a folder listed, read as salvaged text.
BrowserState Browsing() {
    BrowserState state;
    state.CurrentMailFile = "C:\\store\\Inbox.dbx";
    state.FolderList.push_back(std::make_shared<Toe5_FolderInfo>());
    state.MessageList.push_back(std::make_shared<Toe5_MessageInfo>());
    return state;
}

TEST(LoadFocusedFolder, ReadsTheNodesFileAndNotesItsDamage) {
    testing::TempDir dir;
    // With its trailing separator, as the registry's store directory is taken.
    const std::string store = (dir.Path() / "").string();
    dir.Write("Inbox.dbx", fixture::BuildMessageFile(Mails(2)).Bytes());
    dir.Write("Lost.dbx", FolderWithoutIndex());
    const struct {
        std::string File;
        std::size_t Listed;
        std::string Note;
    } cases[] = {
        {"Inbox.dbx", 2, ""},
        {"Lost.dbx", 0, "Index damaged: use Recover to look for more messages"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        ReaderState reader;
        BrowserState state = Browsing();
        state.CurrentMailFile = store + "folders.dbx";
        state.RecoveredMode = true;
        const Toe5_FolderInfo node{"Folder", 1, 0, c.File};
        EXPECT_EQ(LoadFocusedFolder(reader, state, store, &node, 2), c.Note);
        EXPECT_EQ(state.MessageList.size(), c.Listed);
        EXPECT_EQ(state.CurrentMailFile, store + c.File);
        EXPECT_FALSE(state.RecoveredMode);
    }
}

TEST(OpenChosenMailFile, CatalogueOrSingleFile) {
    testing::TempDir dir;
    const std::string catalogue = dir.Write(
        "folders.dbx",
        fixture::BuildCatalogue({{"Inbox", 1, 0, "Inbox.dbx"}, {"Sent", 2, 0, "Sent.dbx"}})
            .Bytes());
    const std::string folder = dir.Write("Sent.dbx", fixture::BuildMessageFile(Mails(2)).Bytes());
    const std::string unindexed = dir.Write("Lost.dbx", FolderWithoutIndex());
    // "Folders.dbx" in another case is a folder of messages, not the catalogue. In a
    // directory of its own, since on Windows the two names are one file.
    std::filesystem::create_directories(dir.Path() / "other");
    const std::string otherCase =
        dir.Write("other/Folders.dbx", fixture::BuildMessageFile(Mails(1)).Bytes());
    const struct {
        std::string Path;
        bool Catalogue;
        bool Corrupted;
        std::size_t Folders;
    } cases[] = {
        {catalogue, true, false, 2},
        {folder, false, false, 0},
        {unindexed, false, true, 0},
        {otherCase, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        ReaderState reader;
        BrowserState state = Browsing();
        const OpenedMailFile opened = OpenChosenMailFile(reader, state, c.Path);
        EXPECT_EQ(opened.Catalogue, c.Catalogue);
        EXPECT_EQ(opened.Corrupted, c.Corrupted);
        EXPECT_EQ(state.CurrentMailFile, c.Path);
        EXPECT_EQ(state.FolderList.size(), c.Folders);
        // The list is filled by the load that follows, not here.
        EXPECT_TRUE(state.MessageList.empty());
        // Only a single file is loaded at once, from its one node.
        EXPECT_EQ(state.FileJustOpened, !c.Catalogue);
        if (!c.Catalogue) {
            EXPECT_EQ(opened.SingleFileNode.FileName, c.Path);
        }
    }
}

TEST(OpenChosenMailFile, FileThatCannotBeReadLeavesNoLoadPending) {
    testing::TempDir dir;
    ReaderState reader;
    BrowserState state = Browsing();
    EXPECT_ANY_THROW(OpenChosenMailFile(reader, state, dir.File("gone.dbx")));
    EXPECT_FALSE(state.FileJustOpened);
}

// Cancels when asked the first time, as a click on Cancel before the scan's first look
// at the events does.
class CancellingObserver final : public ScanObserver {
  public:
    bool CancelRequested() override { return true; }
};

TEST(RecoverCurrentMailFile, SalvagesAndTellsUnlessCancelled) {
    testing::TempDir dir;
    BrowserState state = Browsing();
    state.CurrentMailFile = dir.Write("Lost.dbx", FolderWithoutIndex());
    ReaderState reader;
    ScanObserver silent;
    const auto told = RecoverCurrentMailFile(reader, state, silent);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(state.MessageList.size(), 3u);
    EXPECT_TRUE(state.RecoveredMode);
    EXPECT_EQ(told->Notice, RecoveredNotice(3));
    EXPECT_EQ(told->StatusNote, RecoveredOutcome(3));

    CancellingObserver cancelling;
    EXPECT_FALSE(RecoverCurrentMailFile(reader, state, cancelling).has_value());
    EXPECT_TRUE(state.RecoveredMode);
    EXPECT_LE(state.MessageList.size(), 3u);
}

}  // namespace
}  // namespace dorvane::ui
