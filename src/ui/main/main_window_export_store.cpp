// File > Export Store: the store the tree shows, written whole by the same store export
// as the command line's export-store, under the progress dialog, with a box at the end
// that says where it went and what failed.

#include <filesystem>

#include "export/store_export.h"
#include "manifest/export_run.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/progress_dialog.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/store_export_progress.h"

namespace dorvane::ui {

namespace {

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Right after "Open DBX File", in the File menu the shared table has built.
void TForm1::AddExportStoreMenuItem() {
    AddFileMenuItem(QStringLiteral("Open DBX File"), QStringLiteral("Export Store\u2026"),
                    [this] { ExportWholeStore(); });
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
