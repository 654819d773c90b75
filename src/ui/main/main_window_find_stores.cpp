// File > Find Mail Stores: a disk from an old computer searched by the same finding as the
// command line's find, its stores and loose folder files listed in their own window, opened
// here on a double-click, and all of them exported at once by the command line's rescue.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "discovery/find_stores.h"
#include "manifest/export_run.h"
#include "rescue/rescue.h"
#include "ui/common/window_texts.h"
#include "ui/dialogs/command_guard.h"
#include "ui/dialogs/export_store_dialog.h"
#include "ui/dialogs/find_stores_window.h"
#include "ui/dialogs/shown_text.h"
#include "ui/dialogs/user_interaction.h"
#include "ui/main/main_window.h"
#include "ui/main/store_export_progress.h"

namespace dorvane::ui {

// Right after "Export Store…", which stands right after "Open DBX File".
void TForm1::AddFindStoresMenuItem() {
    AddFileMenuItem(QStringLiteral("Export Store\u2026"), QStringLiteral("Find Mail Stores\u2026"),
                    [this] { FindStoresOnDisk(); });
}

void TForm1::FindStoresOnDisk() {
    RunCommand([this] { DoFindStoresOnDisk(); });
}

void TForm1::DoFindStoresOnDisk() {
    const std::optional<QString> chosen =
        interaction_.ChooseDirectory(this, QStringLiteral("Find Mail Stores"));
    if (!chosen) return;
    const std::string directory = PathText(*chosen);
    discovery::FindResult found;
    {
        // A whole disk takes a while; the window waits with the busy cursor.
        CommandGuard busy(this);
        found = discovery::FindMailStores(directory);
    }
    auto* window = new FindStoresWindow(
        this, interaction_, directory, std::move(found),
        [this](const std::string& path) { OpenMailPath(path); },
        [this](const discovery::FindResult& all, const StoreExportChoices& choices) {
            RunCommand([this, &all, choices] { DoRescueAll(all, choices); });
        });
    window->show();
}

void TForm1::DoRescueAll(const discovery::FindResult& found, const StoreExportChoices& chosen) {
    StoreExportChoices choices = chosen;
    // One manifest for the whole rescue, beside what it records, as the command line's.
    choices.WriteManifest = true;
    const std::vector<RescueItem> items = PlanRescue(found, choices.Destination);
    std::vector<std::string> inputs;
    for (const RescueItem& item : items) inputs.push_back(item.Source);
    std::filesystem::create_directories(choices.Destination);
    ExportRun run = StartStoreExport(choices, inputs, charset_->Name());
    ExportTally total;
    {
        StoreExportRun shown(this);
        StoreExportProgress progress;
        total = RunRescue(items, run.Settings(), {}, &progress);
    }
    const bool cancelled = CancelRequested;
    // Written after a cancel too: it records exactly what the run wrote.
    run.Finish();
    ShowOutcome(PathQString(StoreExportSummary(total)));
    interaction_.ShowNotice(
        this, PathQString(RescueNotice(choices.Destination, found.Stores.size(), found.Files.size(),
                                       total, cancelled, StoreManifestPath(choices.Destination))));
}

}  // namespace dorvane::ui
