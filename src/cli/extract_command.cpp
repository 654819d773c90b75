/*
 * Adds the extract subcommand, which writes chosen messages of one DBX file either as numbered
 * .eml files into a directory or as one mbox file. RunExtract first builds the message list from
 * one of three sources: the deleted-message finder, the recovery scan or the file's index. It then
 * picks the rows, starts an export run, writes, finishes the run and reports. Reader warnings are
 * printed before anything is written, and export warnings and failures after.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#ifndef _WIN32
#include "mime/attachments_beside.h"
#endif
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/export_options.h"
#include "export/store_export.h"
#include "platform/platform_error.h"
#include "recovery/deleted_messages.h"
#include "recovery/recovery_scan.h"
#include "store/store_paths.h"

namespace dorvane::cli {

namespace {

struct ExtractOptions {
    std::string File;
    std::string Target;
    bool Recovered = false;
    bool Deleted = false;
    bool Update = false;
    bool Attachments = false;
    std::vector<std::size_t> Rows;
    ExportRunOptions Run;
};

void RunExtract(const ExtractOptions& options) {
    ReaderState reader;
    MessageList messages;
    ScanObserver silent;
    // --deleted and --recovered exclude each other, so only one source is read.
    if (options.Deleted) {
        FindDeletedMessages(reader, options.File, messages, silent);
    } else if (options.Recovered) {
        ScanForMessages(reader, options.File, kScanStart, messages, silent);
    } else {
        ReadDbxIndex(reader, options.File, nullptr, &messages);
        WarnIfIndexMissesText(reader, options.File, messages.size());
    }
    ReportWarnings(options.File, reader.Warnings);
    // Tells the writers that the list came from a scan rather than from the index.
    const bool salvaged = options.Deleted || options.Recovered;
    // As Extract Selected: the chosen rows top to bottom, numbered from 1; without --rows,
    // as Extract All: every row.
    std::vector<std::size_t> rows = options.Rows;
    if (rows.empty()) {
        // Without --rows, every index from 0 to the list size minus one.
        rows.resize(messages.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    // Example: --rows 5,2,5 becomes 2,5 after the sort and unique. With four messages, row 5 is
    // past the end, and the command stops with "Row 5 is not in the list of 4 messages" before any
    // output is made. Without --rows and with an empty list, rows stays empty and nothing throws.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty() && rows.back() >= messages.size()) {
        throw platform::UserError("Row " + std::to_string(rows.back()) + " is not in the list of " +
                                  std::to_string(messages.size()) + " messages");
    }
    ExportRun run = StartExportRun(options.Run, {options.File});
    ExportSettings& settings = run.Settings();
    // Set after StartExportRun, which builds its settings without these two flags.
    settings.Update = options.Update;
    settings.ReadingDeleted = options.Deleted;
#ifndef _WIN32
    // This is the command's own --attachments flag, not the one in Run, which is never registered
    // here because kAttachmentsOption is not passed. It cannot be combined with --mbox.
    if (options.Attachments) {
        mime::WriteAttachmentsBeside(settings, options.Run.Charset.Chosen()->Name());
    }
#endif
    ExportTally tally;
    // --mbox is registered by this command on Run.Mbox and no --format is added, so the only
    // formats are mbox or the default eml.
    if (options.Run.Mbox) {
        RefuseInputAsOutput(options.File, options.Target);
        const std::string directory = DirectoryPart(options.Target);
        if (!directory.empty()) std::filesystem::create_directories(directory);
        tally = ExportMboxFile(reader, options.File, salvaged, messages, rows, options.Target,
                               settings);
    } else {
        RefuseInputAsOutput(options.File, options.Target);
        std::filesystem::create_directories(options.Target);
        tally = ExtractMessages(reader, options.File, salvaged, messages, rows, options.Target, {},
                                settings);
    }
    run.Finish();
    ReportWarnings(tally.Warnings);
    ReportFailures(tally.Failures);
    // A write failure ends with its notice as the error text. Beside failures, already printed,
    // end with status 1 alone.
    if (tally.WriteFailures > 0) throw platform::UserError(WriteFailureNotice(tally));
    if (tally.BesideFailures > 0) throw CLI::RuntimeError(1);
}

}  // namespace

void AddExtractCommand(CLI::App& app) {
    auto options = std::make_shared<ExtractOptions>();
    CLI::App* extract = app.add_subcommand(
        "extract", "Write messages of a DBX file as numbered .eml files into a directory");
    extract->add_option("FILE", options->File, "the DBX file")->required();
    extract
        ->add_option("TARGET", options->Target, "the target directory (with --mbox: the mbox file)")
        ->required();
    CLI::Option* recovered =
        extract->add_flag("--recovered", options->Recovered,
                          "scan the file as Recover does and write the salvaged messages");
    extract
        ->add_flag("--deleted", options->Deleted,
                   "write the deleted messages whose text the file still holds")
        ->excludes(recovered);
    extract->add_flag("--mbox", options->Run.Mbox, "write one mbox file (mboxrd) instead");
    AddExportRunOptions(extract, options->Run, kManifestOption);
    extract->add_flag("--update", options->Update,
                      "leave alone what an earlier run already wrote with the same bytes");
#ifndef _WIN32
    extract
        ->add_flag("--attachments", options->Attachments,
                   "beside each .eml, a directory named like it holding its attachments")
        ->excludes("--mbox");
#endif
    // The validator runs on each comma-separated piece, so "2,x" is a usage error naming "x" and a
    // negative row cannot get through. An empty string from the lambda accepts the piece.
    extract->add_option("--rows", options->Rows, "zero-based rows to write, e.g. 2,5,9")
        ->delimiter(',')
        ->check(CLI::Validator(
            [](const std::string& row) {
                const bool digits =
                    !row.empty() && row.find_first_not_of("0123456789") == std::string::npos;
                return digits ? std::string() : "a row is a number from 0 up, not " + row;
            },
            "ROW"));
    extract->callback([options] { RunExtract(*options); });
}

}  // namespace dorvane::cli
