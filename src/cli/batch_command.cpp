/*
 * Registers the batch subcommand, which reads its positional arguments as pairs of a source file
 * and a directory. Every source is handed to StartExportRun first. Each pair is then exported in
 * order, all sharing one ReaderState and one ExportTally. The options live in shared pointers
 * because the callback runs after parsing, once this function has returned. After the last pair
 * the run is finished, the tally's notice printed and its warnings and failures reported, and any
 * read or write failure makes the command fail with status 1.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/export_options.h"
#include "export/store_export.h"

namespace dorvane::cli {

void AddBatchCommand(CLI::App& app) {
    auto pairs = std::make_shared<std::vector<std::string>>();
    auto update = std::make_shared<bool>(false);
    auto run = std::make_shared<ExportRunOptions>();
    CLI::App* batch =
        app.add_subcommand("batch", "Export many DBX files in one go, as Batch Mode's Start does");
    batch->add_option("SOURCE_DIR", *pairs, "pairs of a DBX file and the directory to save to")
        ->required()
        ->expected(2, -1);
    batch->add_flag("--update", *update,
                    "leave alone what an earlier run already wrote with the same bytes");
    AddExportRunOptions(batch, *run, kFormatOption | kDeletedOption | kManifestOption);
    batch->callback([pairs, update, run] {
        // For example three paths, a b c, are refused here, before anything is exported.
        if (pairs->size() % 2 != 0)
            throw CLI::ValidationError("SOURCE DIR", "needs pairs of SOURCE and DIR");
        std::vector<std::string> sources;
        for (std::size_t i = 0; i < pairs->size(); i += 2) sources.push_back((*pairs)[i]);
        ExportRun exportRun = StartExportRun(*run, sources);
        ReaderState reader;
        ExportTally tally;
        ExportSettings& settings = exportRun.Settings();
        // The settings are completed before the first pair, so every pair is exported with the
        // same settings.
        settings.Update = *update;
        ForStoreRuns(settings);
        for (std::size_t i = 0; i + 1 < pairs->size(); i += 2) {
            tally.Add(ExportBatchRow(reader, (*pairs)[i], (*pairs)[i + 1], settings));
        }
        exportRun.Finish();
        std::cout << BatchNotice(tally) << "\n";
        ReportWarnings(tally.Warnings);
        ReportFailures(tally.Failures);
        if (tally.WriteFailures + tally.ReadFailures > 0) throw CLI::RuntimeError(1);
    });
}

}  // namespace dorvane::cli
