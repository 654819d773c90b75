/*
 * Adds the "rescue" subcommand, which finds every mail store and loose folder file under a
 * directory and exports them all under one output directory. RunRescueCommand first searches the
 * disk and reports what the search warned of. It then opens one export run whose manifest lies in
 * OUT, plans a destination for each item and runs the export, reporting each item as it finishes.
 * Finish is called on the run only after every item has been exported, and the totals are printed
 * after that.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/export_options.h"
#include "discovery/find_stores.h"
#include "rescue/rescue.h"
#include "store/store_paths.h"

namespace dorvane::cli {

namespace {

struct RescueOptions {
    std::string Directory;
    std::string Out;
    bool Deep = false;
    ExportRunOptions Run;
};

void RunRescueCommand(RescueOptions& options) {
    std::error_code error;
    // The error_code overload turns a path that cannot be examined into "not a directory" instead
    // of a filesystem exception.
    if (!std::filesystem::is_directory(options.Directory, error)) {
        throw CommandError(options.Directory + ": not a directory");
    }
    const discovery::FindResult found =
        discovery::FindMailStores(options.Directory, {options.Deep});
    for (const discovery::FoundWarning& warning : found.Warnings) {
        ReportWarnings(warning.File, {warning.Warning});
    }
    // This overload throws when OUT cannot be created, so nothing is exported into a directory
    // that does not exist.
    std::filesystem::create_directories(options.Out);
    // One manifest for the whole rescue, beside what it records.
    options.Run.Manifest = WithTrailingDelimiter(options.Out) + "manifest.jsonl";
    ExportRun run = StartExportRun(options.Run, {});
    ExportSettings& settings = run.Settings();
    ForStoreRuns(settings);
    const std::vector<RescueItem> items = PlanRescue(found, options.Out);
    const ExportTally total =
        RunRescue(items, settings, [](const RescueItem& item, const ExportTally& tally) {
            std::cerr << item.Source << " -> " << item.Destination << ": "
                      << StoreExportSummary(tally) << "\n";
        });
    run.Finish();
    std::cout << found.Stores.size() << " stores and " << found.Files.size()
              << " loose files: " << StoreExportSummary(total) << "\n";
    ReportWarnings(total.Warnings);
    ReportFailures(total.Failures);
    // Warnings alone leave the exit status at 0; any failure to write, read or write beside an
    // item makes it 1.
    if (total.WriteFailures + total.ReadFailures + total.BesideFailures > 0) {
        throw CLI::RuntimeError(1);
    }
}

}  // namespace

void AddRescueCommand(CLI::App& app) {
    auto options = std::make_shared<RescueOptions>();
    CLI::App* rescue = app.add_subcommand(
        "rescue", "Find every store on a disk and export them all into one directory");
    rescue->add_option("DIR", options->Directory, "the disk or folder to search")->required();
    rescue->add_option("OUT", options->Out, "the directory to export into")->required();
    rescue->add_flag("--deep", options->Deep, "also open files not named *.dbx, as find --deep");
    AddExportRunOptions(rescue, options->Run, kFormatOption | kDeletedOption | kAttachmentsOption);
    rescue->footer(
        "Each store goes into OUT/USER/IDENTITY (OUT/USER without an identity, "
        "OUT/Other stores/DIRECTORY without a user), each loose folder file into "
        "OUT/Loose files/FILE; the manifest of the whole rescue is OUT/manifest.jsonl.");
    rescue->callback([options] { RunRescueCommand(*options); });
}

}  // namespace dorvane::cli
