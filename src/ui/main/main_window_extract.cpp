// Extract All and Extract Selected: the rows of the list, as they stand, written as .eml
// files into a directory the user chooses, under the progress dialog.

#include <optional>

#include <QApplication>
#include <QDir>

#include "export/export_naming.h"
#include "export/message_export.h"
#include "export/store_export.h"
#include "listing/message_rows.h"
#include "store/store_paths.h"
#include "ui/common/run_progress.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"
#include "ui/main/message_list_view.h"

namespace dorvane::ui {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The progress dialog for one run, and the run's ending step however the run ends: an
// error from reading a message ends it through here before the error box is shown.
class ExtractRun {
  public:
    // The guard disables the main window and with it the search dialog, its child, so no
    // search can change MessageList under the loop.
    ExtractRun(QWidget* window, const std::string& mailFile) : guard_(window) {
        CancelRequested = false;
        TFrmProgress& progress = FrmProgress();
        progress.ShowOver(window);
        progress.SetBar(0);
        progress.SetTitle(PathQString(ExtractingTitle(mailFile)));
        progress.RepaintNow();
    }
    ~ExtractRun() {
        guard_.Release();
        FrmProgress().Finish();
    }
    ExtractRun(const ExtractRun&) = delete;
    ExtractRun& operator=(const ExtractRun&) = delete;

  private:
    CommandGuard guard_;
};

// The window's side of the one extract loop: Cancel is asked before each message, and
// after each the text passes through RichEdit1 as the preview's does, the dialog shows the
// count and the events run (both throttled by the dialog). Extract All shows the index of
// the message just written, Extract Selected how many are done.
class WindowExtract final : public ExportObserver {
  public:
    WindowExtract(TForm1& form, bool selectedOnly) : form_(form), selectedOnly_(selectedOnly) {}

    bool Cancelled() override { return CancelRequested; }
    void Exported(std::size_t done, std::size_t total, std::string_view text) override {
        form_.RichEdit1().assign(text);
        const ExtractProgressPoint point = ExtractProgress(done, total, selectedOnly_);
        FrmProgress().ShowCount(point.Bar, static_cast<int>(point.Shown),
                                static_cast<int>(point.Total));
        FrmProgress().LetEventsRun();
    }

  private:
    TForm1& form_;
    bool selectedOnly_;
};

}  // namespace

std::optional<std::string> TForm1::ChooseTargetDirectory() {
    const auto chosen = interaction_.ChooseDirectory(this, Latin1(kChooseDirectoryTitle));
    if (!chosen) {
        interaction_.ShowNotice(this, Latin1(kNoDirectoryNotice));
        return std::nullopt;
    }
    return WithTrailingDelimiter(PathText(*chosen));
}

void TForm1::ExtractAllMessages() {
    RunCommand([this] { DoExtractMessages(false); });
}

void TForm1::ExtractSelectedMessages() {
    RunCommand([this] { DoExtractMessages(true); });
}

void TForm1::DoExtractMessages(bool selectedOnly) {
    const QList<int> selected = ListMail_->SelectedRows();
    if (selectedOnly && selected.isEmpty()) {
        interaction_.ShowNotice(this, Latin1(kNoSelectionNotice));
        return;
    }
    const auto directory = ChooseTargetDirectory();
    if (!directory) return;
    const int rows = ListMailModel_->rowCount();
    if (!selectedOnly && rows == 0) return;

    // The rows as they stand, top to bottom: every row, or the selected ones.
    std::vector<std::size_t> chosen;
    if (selectedOnly) {
        for (const int row : selected) chosen.push_back(static_cast<std::size_t>(row));
    } else {
        for (int i = 0; i < rows; ++i) chosen.push_back(static_cast<std::size_t>(i));
    }
    ExportTally tally;
    {
        ExtractRun run(this, state_.CurrentMailFile);
        WindowExtract watcher(*this, selectedOnly);
        // A file that cannot be written is skipped without shifting later numbers, but the
        // run says so at its end: losing mail silently would be a failure reported as success.
        tally = ExtractMessages(reader_, state_.CurrentMailFile, state_.RecoveredMode,
                                state_.MessageList, chosen, *directory, &watcher);
    }
    ShowOutcome(PathQString(ExtractOutcomeText(
        tally.Written, PathText(QDir::toNativeSeparators(PathQString(*directory))))));
    if (tally.WriteFailures > 0) {
        interaction_.ShowNotice(this, PathQString(WriteFailureNotice(tally)));
    }
}

}  // namespace dorvane::ui
