// File > Export Store: the store the tree shows, written whole by the same store export
// as the command line's export-store, under the progress dialog, with a box at the end
// that says where it went and what failed.

#include <filesystem>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "export/store_export.h"
#include "manifest/export_run.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"

namespace dorvane::ui {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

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

// The progress of a store export: the title names the folder being written, the label
// counts its messages, and the bar moves over the whole run, each folder taking its share.
// Cancel is asked before each message and each folder.
class StoreExportProgress final : public ExportObserver {
  public:
    bool Cancelled() override { return CancelRequested; }
    void FolderStarted(const std::string& folder, std::size_t number,
                       std::size_t folders) override {
        number_ = number;
        folders_ = folders;
        FrmProgress().SetTitle(ShownText(ExportingFolderTitle(folder)));
        FrmProgress().SetBar(Bar(0, 1));
        FrmProgress().RepaintNow();
    }
    void Exported(std::size_t done, std::size_t total, std::string_view) override {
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

}  // namespace

// Right after "Open DBX File", in the File menu the shared table has built.
void TForm1::AddExportStoreMenuItem() {
    QAction* open = ActionByCaption(QStringLiteral("Open DBX File"));
    QMenu* file = nullptr;
    for (QMenu* menu : menuBar()->findChildren<QMenu*>()) {
        if (menu->actions().contains(open)) file = menu;
    }
    if (file == nullptr) return;
    const QString caption = QStringLiteral("Export Store\u2026");
    auto* item = new QAction(caption, this);
    item->setToolTip(caption);
    item->setStatusTip(caption);
    item->setObjectName(caption);
    connect(item, &QAction::triggered, this, [this] { ExportWholeStore(); });
    const QList<QAction*> items = file->actions();
    const qsizetype at = items.indexOf(open) + 1;
    file->insertAction(at < items.size() ? items[at] : nullptr, item);
}

// One dialog for the window's life, so that it shows what was chosen last.
void TForm1::ExportWholeStore() {
    if (state_.Catalogue.empty()) {
        interaction_.ShowNotice(this, Latin1(kNoStoreNotice));
        return;
    }
    auto* dialog = findChild<ExportStoreDialog*>();
    if (dialog == nullptr) {
        dialog = new ExportStoreDialog(this, interaction_, [this](const StoreExportChoices& c) {
            RunCommand([this, c] { DoExportStore(c); });
        });
    }
    dialog->open();
}

void TForm1::DoExportStore(const StoreExportChoices& choices) {
    const std::string& catalogue = state_.Catalogue;
    RefuseInputAsOutput(catalogue, choices.Destination);
    std::filesystem::create_directories(choices.Destination);
    // The code page the user chose for the store's texts reads its unlabelled header bytes.
    ExportRun run = StartStoreExport(choices, catalogue, charset_->Name());
    ExportTally tally;
    {
        StoreExportRun shown(this);
        StoreExportProgress progress;
        // A reader of its own: the window's keeps the file it is browsing.
        ReaderState reader;
        tally = ExportStore(reader, catalogue, choices.Destination, run.Settings(), &progress);
    }
    const bool cancelled = CancelRequested;
    // Written after a cancel too: it records exactly what the run wrote.
    run.Finish();
    ShowOutcome(PathQString(StoreExportSummary(tally)));
    const std::string manifest =
        choices.WriteManifest ? StoreManifestPath(choices.Destination) : std::string();
    interaction_.ShowNotice(
        this, PathQString(StoreExportNotice(choices.Destination, tally, cancelled, manifest)));
}

}  // namespace dorvane::ui
