#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#ifndef _WIN32
#include "cli/attachments_beside.h"
#endif
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "export/store_export.h"
#include "platform/platform_error.h"
#include "store/uoexpress.h"

namespace dorvane::cli {

namespace {

struct ExportStoreOptions {
    std::string Catalogue;
    std::string Directory;
    bool Mbox = false;
    bool Update = false;
    bool Attachments = false;
};

}  // namespace

void AddExportStoreCommand(CLI::App& app) {
    auto options = std::make_shared<ExportStoreOptions>();
    CLI::App* command =
        app.add_subcommand("export-store", "Write every folder of a store into a directory tree");
    command->add_option("CATALOGUE", options->Catalogue, "the store's folders.dbx")->required();
    command->add_option("DIR", options->Directory, "the directory to write the tree under")
        ->required();
    command->add_flag("--mbox", options->Mbox,
                      "one <folder>.mbox per folder instead of .eml files");
    command->add_flag("--update", options->Update,
                      "leave alone what an earlier run already wrote with the same bytes");
#ifndef _WIN32
    command
        ->add_flag("--attachments", options->Attachments,
                   "beside each .eml, a directory named like it holding its attachments")
        ->excludes("--mbox");
#endif
    command->callback([options] {
        // Any other file would read as a store without folders and "succeed" empty.
        if (!IsCatalogueFile(options->Catalogue)) {
            throw platform::UserError("Not a folder catalogue (folders.dbx): " +
                                          options->Catalogue);
        }
        RefuseInputAsOutput(options->Catalogue, options->Directory);
        std::filesystem::create_directories(options->Directory);
        ReaderState reader;
        ExportSettings settings;
        settings.Update = options->Update;
        settings.Mbox = options->Mbox;
        // Names from run to run the same, so that --update finds what an earlier run wrote.
        settings.StableNames = true;
        settings.RefuseForeignFiles = true;
#ifndef _WIN32
        if (options->Attachments) WriteAttachmentsBeside(settings);
#endif
        const ExportTally tally =
            ExportStore(reader, options->Catalogue, options->Directory, settings);
        std::cout << StoreExportSummary(tally) << "\n";
        ReportWarnings(tally.Warnings);
        ReportFailures(tally.Failures);
        if (tally.WriteFailures + tally.ReadFailures + tally.BesideFailures > 0) {
            throw CLI::RuntimeError(1);
        }
    });
}

}  // namespace dorvane::cli
