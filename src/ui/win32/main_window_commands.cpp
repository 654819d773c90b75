// The main window's commands: loading a folder, showing and sorting the list, the preview
// and View, opening a mail file, Extract All and Selected, Recover, Help and the web page.
// Each asks the shared layers for its rules and shows their answer.

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "export/message_export.h"
#include "export/store_export.h"
#include "listing/message_sort.h"
#include "platform/platform_error.h"
#include "platform/text_encoding.h"
#include "recovery/recovery_scan.h"
#include "store/store_location.h"
#include "store/store_paths.h"
#include "ui/common/error_box_text.h"
#include "ui/common/help_file.h"
#include "ui/common/mail_file_steps.h"
#include "ui/common/preview_place.h"
#include "ui/common/run_progress.h"
#include "ui/common/window_texts.h"
#include "ui/win32/main_window.h"
#include "ui/win32/progress_window.h"
#include "ui/win32/user_interaction.h"

namespace dorvane::ui::win32 {

using platform::WideFromSystem;

// Disables the main window and shows the busy cursor for one command, and gives both back
// when the command ends, however it ends. Release gives them back early.
class TForm1::Busy {
  public:
    explicit Busy(HWND window)
        : window_(window), cursor_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
        EnableWindow(window_, FALSE);
    }
    ~Busy() { Release(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void Release() {
        if (!held_) return;
        held_ = false;
        EnableWindow(window_, TRUE);
        SetCursor(cursor_ != nullptr ? cursor_ : LoadCursorW(nullptr, IDC_ARROW));
    }

  private:
    HWND window_;
    HCURSOR cursor_;
    bool held_ = true;
};

template <typename Command>
void TForm1::RunCommand(Command command) {
    try {
        command();
    } catch (const std::exception& error) {
        interaction_.ShowErrorBox(window_, ErrorBoxText(error.what()));
    }
}

// Start-up: the store's catalogue read into the tree; a failure is told after the tree has
// been built, and the window opens all the same.
void TForm1::FormCreate() {
    std::string failure;
    try {
        state_.CurrentMailFile = WithTrailingDelimiter(LocateStoreRoot()) + "folders.dbx";
        ReadDbxIndex(reader_, state_.CurrentMailFile, &state_.FolderList, nullptr);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    BuildFolderTree();
    if (!failure.empty()) {
        // Told once the window shows, as a box over it.
        ShowWindow(window_, SW_SHOWNORMAL);
        interaction_.ShowErrorBox(window_, ErrorBoxText(failure));
    }
}

void TForm1::SetRowCount(std::size_t rows) {
    ListView_SetItemCountEx(ListMail_, static_cast<int>(rows), 0);
    listedRows_ = rows;
    const std::wstring count = WideFromSystem(MessageCountText(rows));
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(count.c_str()));
    UpdateWindow(ListMail_);
}

std::size_t TForm1::ShownRowCount() const {
    return static_cast<std::size_t>(ListView_GetItemCount(ListMail_));
}

void TForm1::NarrowList(const SearchCriteria& criteria) {
    MessageList& list = state_.MessageList;
    if (list.empty()) return;
    RichEdit1_.clear();
    ListView_SetItemCountEx(ListMail_, 0, 0);
    ApplySearch(list, criteria);
    ListView_SetItemCountEx(ListMail_, static_cast<int>(list.size()), 0);
    const std::wstring count = WideFromSystem(SearchCountText(list.size(), listedRows_));
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(count.c_str()));
}

void TForm1::ShowNote(const std::string& text) {
    const std::wstring note = WideFromSystem(text);
    SendMessageW(statusBar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(note.c_str()));
}

std::vector<std::size_t> TForm1::SelectedRows() const {
    std::vector<std::size_t> rows;
    for (int row = ListView_GetNextItem(ListMail_, -1, LVNI_SELECTED); row >= 0;
         row = ListView_GetNextItem(ListMail_, row, LVNI_SELECTED)) {
        rows.push_back(static_cast<std::size_t>(row));
    }
    return rows;
}

void TForm1::ListFolderClick() {
    if (FocusedNodeData() != nullptr) LoadCurrentFolder();
}

void TForm1::LoadCurrentFolder() {
    RunCommand([this] {
        CancelRequested = false;
        Busy busy(window_);
        if (nodes_.empty()) return;
        SetRowCount(0);
        RichEdit1_.clear();
        // Asked at every load: the registry may have changed since the last one.
        ShowNote(LoadFocusedFolder(reader_, state_, LocateStoreRoot(), FocusedNodeData(),
                                   nodes_.size()));
        PresentMessageList();
    });
}

void TForm1::PresentMessageList() {
    RichEdit1_.clear();
    SetRowCount(0);
    if (state_.MessageList.empty()) return;
    TFrmProgress& progress = TFrmProgress::Instance();
    struct Close {
        TFrmProgress& Progress;
        ~Close() { Progress.Finish(); }
    } closing{progress};
    progress.ShowOver(window_);
    progress.SetBar(0);
    progress.SetTitle(AnalyzingTitle(state_.CurrentMailFile));
    progress.RepaintNow();
    SetRowCount(state_.MessageList.size());
}

void TForm1::ListMailColumnClick(int column) {
    RunCommand([this, column] {
        state_.SortColumn = column;
        SortMessages(state_.MessageList, static_cast<MessageColumn>(state_.SortColumn),
                     state_.SortDescending);
        state_.SortDescending = !state_.SortDescending;
        InvalidateRect(ListMail_, nullptr, FALSE);
    });
}

std::string TForm1::TempEmlPath() const {
    const std::string program = interaction_.ProgramDirectory();
    // Whether the user may write there, asked of the file itself: a directory's attributes
    // do not tell what its access rules allow.
    const std::wstring probe = WideFromSystem(program + std::string(kTempEmlName));
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD error = GetLastError();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // Held open by the viewer is not the same as not ours: the write then fails and says so.
    const bool writable = file != INVALID_HANDLE_VALUE || error == ERROR_SHARING_VIOLATION;
    const std::string local = interaction_.LocalDataDirectory();
    if (!writable && !local.empty()) CreateDirectoryW(WideFromSystem(local).c_str(), nullptr);
    return ui::TempEmlPath(program, writable, local);
}

void TForm1::ListMailSelectItem() {
    if (state_.MessageList.empty()) return;
    const int first = ListView_GetNextItem(ListMail_, -1, LVNI_SELECTED);
    if (first < 0 || static_cast<std::size_t>(first) >= state_.MessageList.size()) return;
    RunCommand([this, first] {
        {
            const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            struct RestoreCursor {
                HCURSOR Previous;
                ~RestoreCursor() { SetCursor(Previous); }
            } restore{previous};
            RichEdit1_.clear();
            const Toe5_MessageInfo& message = *state_.MessageList[static_cast<std::size_t>(first)];
            RichEdit1_ = ReadListedMessage(reader_, state_.CurrentMailFile, message.DataOffset,
                                           state_.RecoveredMode);
        }
        // Unlike an export, a preview that cannot be written says so: the user would
        // otherwise view the previous message without knowing.
        const std::string path = TempEmlPath();
        if (!WriteMessageFile(path, RichEdit1_)) {
            throw platform::PlatformError(platform::FormatErrorText("Cannot create file %s", path));
        }
    });
}

void TForm1::ViewCurrentMessage() {
    if (ListView_GetSelectedCount(ListMail_) == 0) return;
    const std::string path = TempEmlPath();
    if (!interaction_.ShellRequest(window_, "open", path, {}, SW_SHOW)) {
        interaction_.ShowNotice(window_, NoViewerNotice(path));
    }
}

void TForm1::OpenMailFile() {
    RunCommand([this] {
        const std::optional<std::string> chosen = interaction_.ChooseMailFile(window_);
        if (!chosen) return;
        SetRowCount(0);
        // Read before the old tree goes, so a file that cannot be opened leaves it standing.
        const OpenedMailFile opened = OpenChosenMailFile(reader_, state_, *chosen);
        RemoveAllNodes();
        if (opened.Catalogue) {
            BuildFolderTree();
            return;
        }
        TreeView_SelectItem(
            ListFolder_,
            AddFolderNode(std::make_shared<Toe5_FolderInfo>(opened.SingleFileNode), TVI_ROOT));
        LoadCurrentFolder();
        if (opened.Corrupted) interaction_.ShowNotice(window_, std::string(kCorruptedFileNotice));
    });
}

namespace {

// The window's side of the one extract loop: Cancel is asked before each message, and
// after each the text passes through RichEdit1 as the preview's does, the dialog shows the
// count and the events run (at most every 30 ms). Extract All shows the index of the
// message just written, Extract Selected how many are done.
class WindowExtract final : public ExportObserver {
  public:
    WindowExtract(std::string& richEdit, bool selectedOnly)
        : richEdit_(richEdit), selectedOnly_(selectedOnly) {}

    bool Cancelled() override { return CancelRequested; }
    void Exported(std::size_t done, std::size_t total, std::string_view text) override {
        richEdit_.assign(text);
        const ExtractProgressPoint point = ExtractProgress(done, total, selectedOnly_);
        TFrmProgress& progress = TFrmProgress::Instance();
        progress.SetBar(point.Bar);
        progress.SetLabel(CountLabel(point.Shown, point.Total));
        progress.LetEventsRun();
    }

  private:
    std::string& richEdit_;
    bool selectedOnly_;
};

}  // namespace

void TForm1::ExtractMessages(bool selectedOnly) {
    RunCommand([this, selectedOnly] {
        const std::vector<std::size_t> selected = SelectedRows();
        if (selectedOnly && selected.empty()) {
            interaction_.ShowNotice(window_, std::string(kNoSelectionNotice));
            return;
        }
        const auto chosen =
            interaction_.ChooseDirectory(window_, std::string(kChooseDirectoryTitle));
        if (!chosen) {
            interaction_.ShowNotice(window_, std::string(kNoDirectoryNotice));
            return;
        }
        const std::string directory = WithTrailingDelimiter(*chosen);
        const std::size_t rows = state_.MessageList.size();
        if (!selectedOnly && rows == 0) return;

        std::vector<std::size_t> chosenRows = selected;
        if (!selectedOnly) {
            chosenRows.clear();
            for (std::size_t i = 0; i < rows; ++i) chosenRows.push_back(i);
        }
        ExportTally tally;
        {
            CancelRequested = false;
            TFrmProgress& progress = TFrmProgress::Instance();
            progress.ShowOver(window_);
            progress.SetBar(0);
            progress.SetTitle(ExtractingTitle(state_.CurrentMailFile));
            progress.RepaintNow();
            struct Close {
                ~Close() { TFrmProgress::Instance().Finish(); }
            } closing;
            Busy busy(window_);
            WindowExtract watcher(RichEdit1_, selectedOnly);
            // A file that cannot be written is skipped without shifting later numbers, but
            // the run says so at its end.
            tally = dorvane::ExtractMessages(reader_, state_.CurrentMailFile, state_.RecoveredMode,
                                             state_.MessageList, chosenRows, directory, &watcher);
        }
        ShowNote(ExtractOutcomeText(tally.Written, directory));
        if (tally.WriteFailures > 0) interaction_.ShowNotice(window_, WriteFailureNotice(tally));
    });
}

namespace {

// Drives the progress dialog from the scan's progress points and lets the events run
// there, which is when a click on Cancel gets through.
class ProgressScanObserver final : public ScanObserver {
  public:
    explicit ProgressScanObserver(HWND owner) : owner_(owner) {}
    ~ProgressScanObserver() override {
        if (shown_) End();
    }
    void Begin(const std::string& fileName) override {
        TFrmProgress& progress = TFrmProgress::Instance();
        progress.ShowOver(owner_);
        shown_ = true;
        progress.SetBar(0);
        progress.SetTitle(ScanningTitle(fileName));
        progress.RepaintNow();
    }
    void Progress(std::int64_t labelPosition, std::int64_t scanPosition,
                  std::int64_t total) override {
        TFrmProgress& progress = TFrmProgress::Instance();
        progress.SetLabel(CountLabel(labelPosition, total));
        progress.SetBar(ProgressBarValue(scanPosition, total, progress.Bar()));
    }
    void ProcessPendingEvents() override { TFrmProgress::Instance().LetEventsRun(); }
    bool CancelRequested() override { return win32::CancelRequested; }
    void End() override {
        shown_ = false;
        TFrmProgress::Instance().Finish();
    }

  private:
    HWND owner_;
    bool shown_ = false;
};

}  // namespace

void TForm1::RecoverMessages() {
    RunCommand([this] {
        CancelRequested = false;
        Busy busy(window_);
        SetRowCount(0);
        std::optional<RecoveredTexts> told;
        {
            ProgressScanObserver observer(window_);
            told = RecoverCurrentMailFile(reader_, state_, observer);
        }
        if (told) {
            interaction_.ShowNotice(window_, told->Notice);
            ShowNote(told->StatusNote);
        }
        PresentMessageList();
    });
}

void TForm1::ShowHelp() {
    const std::vector<std::string> places = HelpFilePlaces(interaction_.ProgramDirectory());
    const auto found = std::find_if(places.begin(), places.end(), [](const std::string& place) {
        const DWORD attributes = GetFileAttributesW(WideFromSystem(place).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    });
    if (found == places.end()) {
        interaction_.ShowNotice(window_, MissingHelpFileNotice(places));
        return;
    }
    if (!interaction_.ShellRequest(window_, "open", *found, {}, SW_SHOW)) {
        interaction_.ShowNotice(window_, NoHelpViewerNotice(*found));
    }
}

void TForm1::ShowWebPage() {
    if (!interaction_.ShellRequest(window_, "open", "IEXPLORE.EXE", std::string(kWebAddress),
                                   SW_SHOWNORMAL)) {
        interaction_.ShowNotice(window_, NoBrowserNotice());
    }
}

}  // namespace dorvane::ui::win32
