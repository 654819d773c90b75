// The main window's browsing commands: loading a folder, showing the list, sorting it and
// opening a mail file by hand.

#include <QHeaderView>
#include <QLabel>

#include "listing/message_rows.h"
#include "store/store_paths.h"
#include "ui/common/mail_file_steps.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/folder_tree_view.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"

namespace dorvane::ui {

void TForm1::SetListRowCount(int rows) {
    ListMailModel_->SetRowCount(rows);
    // Only the search narrows the list this way.
    StatusCount_->setText(QString::fromStdString(
        SearchCountText(static_cast<std::size_t>(rows), static_cast<std::size_t>(listedRows_))));
}

int TForm1::ShownRowCount() const {
    return ListMailModel_->rowCount();
}

// A search over an empty list changes nothing. Otherwise the shown rows drop to none before
// ApplySearch changes MessageList, and then become its new size while listedRows_ keeps the
// earlier count: a list of 20 with 5 left after the search reads "5 of 20".
void TForm1::NarrowList(const SearchCriteria& criteria) {
    MessageList& list = state_.MessageList;
    if (list.empty()) return;
    RichEdit1_.clear();
    SetListRowCount(0);
    ApplySearch(list, criteria);
    SetListRowCount(static_cast<int>(list.size()));
}

// listedRows_ is set only here, so it is the base every later search count is measured against.
void TForm1::ShowMessageListRows(int rows) {
    ListMailModel_->SetRowCount(rows);
    listedRows_ = rows;
    StatusCount_->setText(QString::fromStdString(MessageCountText(static_cast<std::size_t>(rows))));
    // Repaints at once rather than waiting for the event loop, so the new count shows before the
    // work that follows.
    ListMail_->viewport()->repaint();
}

void TForm1::ListFolderClick() {
    // A click that leaves no focused node loads nothing.
    if (ListFolder_->FocusedNodeData() != nullptr) LoadCurrentFolder();
}

void TForm1::LoadCurrentFolder() {
    RunCommand([this] { DoLoadCurrentFolder(); });
}

void TForm1::DoLoadCurrentFolder() {
    // Cleared so that a Cancel from an earlier run does not end this one.
    CancelRequested = false;
    // Keeps the window disabled for the load; PresentMessageList releases it once the rows show,
    // and its destructor releases it on any other exit.
    CommandGuard guard(this);
    if (ListFolder_->NodeCount() == 0) return;
    ShowMessageListRows(0);
    RichEdit1_.clear();
    // Asked at every load: the registry may have changed since the last one.
    StatusNote_->setText(
        PathQString(LoadFocusedFolder(reader_, state_, locateStoreRoot_(),
                                      ListFolder_->FocusedNodeData(), ListFolder_->NodeCount())));
    if (!state_.MessageList.empty()) PresentMessageList(guard);
}

void TForm1::PresentMessageList(CommandGuard& guard) {
    RichEdit1_.clear();
    ShowMessageListRows(0);
    if (state_.MessageList.empty()) return;

    TFrmProgress& progress = FrmProgress();
    // Finishes the dialog and releases the guard however this method leaves, including by an
    // exception.
    struct Close {
        TFrmProgress& Progress;
        CommandGuard& Guard;
        ~Close() {
            Progress.Finish();
            Guard.Release();
        }
    } closing{progress, guard};
    progress.ShowOver(this);
    progress.SetBar(0);
    progress.SetTitle(PathQString(AnalyzingTitle(state_.CurrentMailFile)));
    progress.RepaintNow();
    ShowMessageListRows(static_cast<int>(state_.MessageList.size()));
}

void TForm1::ListMailColumnClick(int column) {
    // SortDescending flips after each sort, whichever column was clicked: two clicks on one column
    // sort it one way, then the other.
    RunCommand([this, column] {
        state_.SortColumn = column;
        SortMessages(state_.MessageList, static_cast<MessageColumn>(state_.SortColumn),
                     state_.SortDescending);
        state_.SortDescending = !state_.SortDescending;
        // The model re-reads the reordered MessageList.
        ListMailModel_->RefreshRows();
    });
}

void TForm1::OpenMailFile() {
    RunCommand([this] { DoOpenMailFile(); });
}

void TForm1::DoOpenMailFile() {
    const std::optional<QString> chosen = interaction_.ChooseMailFile(this);
    // A cancelled file dialog leaves the list empty and the tree as it was.
    if (!chosen) return;
    DoOpenMailPath(PathText(*chosen));
}

void TForm1::OpenMailPath(const std::string& path) {
    RunCommand([this, path] { DoOpenMailPath(path); });
}

void TForm1::DoOpenMailPath(const std::string& path) {
    ShowMessageListRows(0);
    // Read before the old tree goes, so a file that cannot be opened leaves it standing.
    const OpenedMailFile opened = OpenChosenMailFile(reader_, state_, path);
    ListFolder_->RemoveAllNodes();
    // A catalogue only fills the tree; the list stays empty until a folder is clicked.
    if (opened.Catalogue) {
        if (!state_.FolderList.empty()) ListFolder_->BuildFolderTree(state_.FolderList);
        return;
    }
    // A single file gets one node, and its messages are loaded at once.
    ListFolder_->AddSingleFileNode(opened.SingleFileNode);
    DoLoadCurrentFolder();
    // The notice comes after the load, so the damaged file's messages already stand in the list.
    if (opened.Corrupted) {
        interaction_.ShowNotice(
            this, QString::fromLatin1(kCorruptedFileNotice.data(), kCorruptedFileNotice.size()));
    }
}

}  // namespace dorvane::ui
