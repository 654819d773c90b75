/*
 * Adds the export-store subcommand, which writes every folder of a store, reached from its folder
 * catalogue, into a directory tree. Its callback refuses anything but a catalogue, and any output
 * that RefuseInputAsOutput rejects, before creating a directory. It then exports, finishes the run
 * and prints a summary line followed by the warnings and failures. It ends with status 1 when any
 * read, write or beside failure was counted.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/export_options.h"
#include "export/store_export.h"
#include "platform/platform_error.h"
#include "store/uoexpress.h"

namespace dorvane::cli {

namespace {

struct ExportStoreOptions {
    std::string Catalogue;
    std::string Directory;
    bool Update = false;
    ExportRunOptions Run;
};

}  // namespace

void AddExportStoreCommand(CLI::App& app) {
    // Shared with the callback, which runs after this function returns, so the fields CLI11 binds
    // to stay alive.
    auto options = std::make_shared<ExportStoreOptions>();
    CLI::App* command =
        app.add_subcommand("export-store", "Write every folder of a store into a directory tree");
    command->add_option("CATALOGUE", options->Catalogue, "the store's folders.dbx")->required();
    command->add_option("DIR", options->Directory, "the directory to write the tree under")
        ->required();
    AddExportRunOptions(command, options->Run,
                        kFormatOption | kDeletedOption | kManifestOption | kAttachmentsOption);
    command->add_flag("--update", options->Update,
                      "leave alone what an earlier run already wrote with the same bytes");
    command->callback([options] {
        // Any other file would read as a store without folders and "succeed" empty.
        if (!IsCatalogueFile(options->Catalogue)) {
            throw platform::UserError("Not a folder catalogue (folders.dbx): " +
                                      options->Catalogue);
        }
        RefuseInputAsOutput(options->Catalogue, options->Directory);
        ExportRun run = StartExportRun(options->Run, {options->Catalogue});
        ExportSettings& settings = run.Settings();
        std::filesystem::create_directories(options->Directory);
        ReaderState reader;
        // Set after StartExportRun, which builds its settings from the shared options alone.
        settings.Update = options->Update;
        ForStoreRuns(settings);
        const ExportTally tally =
            ExportStore(reader, options->Catalogue, options->Directory, settings);
        run.Finish();
        std::cout << StoreExportSummary(tally) << "\n";
        ReportWarnings(tally.Warnings);
        ReportFailures(tally.Failures);
        // The failures are already printed, so the error carries only the exit status. Warnings
        // alone leave the run to end with status 3.
        if (tally.WriteFailures + tally.ReadFailures + tally.BesideFailures > 0) {
            throw CLI::RuntimeError(1);
        }
    });
}

}  // namespace dorvane::cli
