// File > Upload to IMAP Account: the store the tree shows, sent by the same upload as the
// command line's, under the progress dialog, with a box at the end that counts what went
// in and names the first failure.

#include <string>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/common/error_box_text.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/upload_dialog.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/store_export_progress.h"
#include "upload/imap_session.h"
#include "upload/store_upload.h"

namespace dorvane::ui {

namespace {

const QString kUploadCaption = QStringLiteral("Upload to IMAP Account\u2026");

// The upload's texts are UTF-8: the mailboxes' names, the server's and its answers.
QString Utf8Text(const std::string& text) {
    return QString::fromStdString(text);
}

// The progress dialog over an upload: the title names the mailbox being filled.
class UploadProgress final : public upload::UploadObserver {
  public:
    bool Cancelled() override { return CancelRequested; }
    void MailboxStarted(const std::string& mailbox, std::size_t folder,
                        std::size_t folders) override {
        shown_.FolderStarted(Utf8Text("Uploading " + mailbox), folder, folders);
    }
    void Progress(std::size_t done, std::size_t total) override { shown_.MessageDone(done, total); }

  private:
    FolderRunProgress shown_;
};

// The box at the end, after a cancel too: what the server holds by then, the first
// failure and the first warning about a damaged file, so that none goes unnoticed. A run the lost
// connection ended says so last, with what to do about it.
std::string UploadNotice(const std::string& host, const upload::UploadTally& tally,
                         bool cancelled) {
    std::string notice = cancelled
                             ? "Upload cancelled; what was sent until then is on " + host + "."
                         : tally.Stopped ? "The upload to " + host + " stopped before the end."
                                         : "The store was uploaded to " + host + ".";
    notice += "\n" + upload::UploadSummary(tally, false);
    if (!tally.Failures.empty()) notice += "\nFirst failure: " + tally.Failures.front();
    if (!tally.Warnings.empty()) notice += "\n" + DamageNotice(tally.Warnings);
    if (tally.Stopped && tally.Failures.size() > 1) notice += "\n" + tally.Failures.back();
    return notice;
}

}  // namespace

// After the File menu's other whole-store commands; offered only while a store's catalogue
// is loaded.
void TForm1::AddUploadMenuItem() {
    QAction* item = AddFileMenuItem(QStringLiteral("Find Mail Stores\u2026"), kUploadCaption,
                                    [this] { UploadStoreToImap(); });
    if (item == nullptr) return;
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        if (!menu->actions().contains(item)) continue;
        connect(menu, &QMenu::aboutToShow, item,
                [this, item] { item->setEnabled(!state_.Catalogue.empty()); });
    }
}

// One dialog for the window's life, so that it shows what was chosen last, the password
// with it until the window closes.
void TForm1::UploadStoreToImap() {
    if (state_.Catalogue.empty()) return;
    auto* dialog = findChild<UploadDialog*>();
    if (dialog == nullptr) {
        dialog = new UploadDialog(this, interaction_, [this](const UploadChoices& c) {
            RunCommand([this, c] { DoUpload(c); });
        });
    }
    dialog->open();
}

void TForm1::DoUpload(const UploadChoices& choices) {
    upload::UploadSettings settings;
    settings.IncludeDeleted = choices.IncludeDeleted;
    // The code page the user chose for the store's texts reads its 8-bit folder names.
    settings.FolderCharset = charset_.get();
    upload::UploadTally tally;
    std::string refused;
    {
        StoreExportRun shown(this);
        UploadProgress progress;
        try {
            tally = upload::UploadStore(state_.Catalogue, choices.Account, settings, &progress);
        } catch (const upload::ImapError& error) {
            // Shown here rather than by RunCommand: the text is UTF-8, not a path's bytes.
            refused = error.what();
        }
    }
    if (!refused.empty()) {
        interaction_.ShowErrorBox(this, ApplicationCaption(), Utf8Text(ErrorBoxText(refused)));
        return;
    }
    ShowOutcome(Utf8Text(upload::UploadSummary(tally, false)));
    interaction_.ShowNotice(this,
                            Utf8Text(UploadNotice(choices.Account.Host, tally, CancelRequested)));
}

}  // namespace dorvane::ui
