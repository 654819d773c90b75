#pragma once

// The progress of a run over whole stores (Export Store, Rescue All, Upload to IMAP
// Account): the window locked and the progress dialog shown for the run, and the observers
// that move the dialog and ask it for Cancel.

#include <cstddef>
#include <string>
#include <string_view>

#include "export/store_export.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"

namespace dorvane::ui {

// The window locked and the progress dialog shown for one run, both given back however
// the run ends.
class StoreExportRun {
  public:
    explicit StoreExportRun(QWidget* window) : guard_(window) {
        CancelRequested = false;
        TFrmProgress& progress = FrmProgress();
        progress.ShowOver(window);
        progress.SetBar(0);
        progress.RepaintNow();
    }
    ~StoreExportRun() {
        guard_.Release();
        FrmProgress().Finish();
    }
    StoreExportRun(const StoreExportRun&) = delete;
    StoreExportRun& operator=(const StoreExportRun&) = delete;

  private:
    CommandGuard guard_;
};

// The progress of a run through a store's folders (an export, an upload): the title names
// the folder at work, the label counts its messages, and the bar moves over the whole run,
// each folder taking its share.
class FolderRunProgress {
  public:
    void FolderStarted(const QString& title, std::size_t number, std::size_t folders) {
        number_ = number;
        folders_ = folders;
        FrmProgress().SetTitle(title);
        FrmProgress().SetBar(Bar(0, 1));
        FrmProgress().RepaintNow();
    }
    void MessageDone(std::size_t done, std::size_t total) {
        FrmProgress().ShowCount(Bar(done, total), static_cast<int>(done), static_cast<int>(total));
        FrmProgress().LetEventsRun();
    }

  private:
    int Bar(std::size_t done, std::size_t total) const {
        if (folders_ == 0 || total == 0) return 0;
        return static_cast<int>(((number_ - 1) * 100 + done * 100 / total) / folders_);
    }
    std::size_t number_ = 0;
    std::size_t folders_ = 0;
};

// A store export's progress; Cancel is asked before each message and each folder.
class StoreExportProgress final : public ExportObserver {
  public:
    bool Cancelled() override { return CancelRequested; }
    void FolderStarted(const std::string& folder, std::size_t number,
                       std::size_t folders) override {
        shown_.FolderStarted(ShownText(ExportingFolderTitle(folder)), number, folders);
    }
    void Exported(std::size_t done, std::size_t total, std::string_view) override {
        shown_.MessageDone(done, total);
    }

  private:
    FolderRunProgress shown_;
};

}  // namespace dorvane::ui
