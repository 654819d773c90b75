// Recover: the recovery scan over the current mail file, watched through the progress
// dialog, and the salvaged records shown as the list.

#include <optional>

#include "recovery/recovery_scan.h"
#include "ui/common/mail_file_steps.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/message_list_model.h"

namespace dorvane::ui {

namespace {

// Drives the progress dialog from the scan's progress points and lets the events run
// there, which is when a click on Cancel gets through.
class ProgressScanObserver final : public ScanObserver {
  public:
    explicit ProgressScanObserver(QWidget* owner) : owner_(owner) {}
    ~ProgressScanObserver() override {
        if (shown_) End();
    }

    void Begin(const std::string& fileName) override {
        TFrmProgress& progress = FrmProgress();
        progress.ShowOver(owner_);
        shown_ = true;
        progress.SetBar(0);
        progress.SetTitle(PathQString(ScanningTitle(fileName)));
        progress.RepaintNow();
    }

    void Progress(std::int64_t labelPosition, std::int64_t scanPosition,
                  std::int64_t total) override {
        TFrmProgress& progress = FrmProgress();
        progress.SetLabel(QString::fromStdString(CountLabel(labelPosition, total)));
        progress.SetBar(ProgressBarValue(scanPosition, total, progress.Bar()));
    }

    // Paints and lets the events run when a paint is due, which is also when a click on
    // Cancel gets through.
    void ProcessPendingEvents() override { FrmProgress().LetEventsRun(); }
    bool CancelRequested() override { return ui::CancelRequested; }

    void End() override {
        shown_ = false;
        FrmProgress().Finish();
    }

  private:
    QWidget* owner_;
    bool shown_ = false;
};

}  // namespace

void TForm1::RecoverMessages() {
    RunCommand([this] { DoRecoverMessages(); });
}

void TForm1::DoRecoverMessages() {
    CancelRequested = false;
    CommandGuard guard(this);
    ShowMessageListRows(0);
    std::optional<RecoveredTexts> told;
    {
        ProgressScanObserver observer(this);
        told = RecoverCurrentMailFile(reader_, state_, observer);
    }
    if (told) {
        interaction_.ShowNotice(this, QString::fromStdString(told->Notice));
        ShowOutcome(QString::fromStdString(told->StatusNote));
    }
    PresentMessageList(guard);
}

}  // namespace dorvane::ui
