/*
 * Adds the "recover" subcommand, which scans a damaged DBX file for message text and prints each
 * message found as a table row or a JSON line. Command-line parsing fills a shared RecoverOptions,
 * and the callback hands it to RunRecover. RunRecover scans the whole file first, then writes
 * every message to standard output, and puts only the count on standard error, so a pipe reading
 * standard output sees nothing but records.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/record_format.h"
#include "recovery/recovery_scan.h"

namespace dorvane::cli {

namespace {

struct RecoverOptions {
    std::string File;
    bool Json = false;
    CharsetOption Charset;
};

void RunRecover(const RecoverOptions& options) {
    ReaderState reader;
    MessageList messages;
    ScanObserver silent;
    // As list: the table decoded, JSON as stored unless a set is named.
    const auto charset = options.Json ? options.Charset.Given() : options.Charset.Chosen();
    ScanForMessages(reader, options.File, kScanStart, messages, silent);
    if (!options.Json) WriteMessageTableCaption(std::cout);
    for (const auto& message : messages) {
        options.Json ? WriteJsonLine(std::cout, *message, charset.get())
                     : WriteTableRow(std::cout, *message, charset.get());
    }
    std::cout.flush();
    // The count goes to standard error after the flush, so scripts that parse standard output
    // never meet it.
    std::cerr << messages.size() << " messages recovered.\n";
}

}  // namespace

void AddRecoverCommand(CLI::App& app) {
    // Shared so the options outlive this function; the callback that runs after parsing keeps them
    // alive.
    auto options = std::make_shared<RecoverOptions>();
    CLI::App* recover = app.add_subcommand(
        "recover", "Scan a damaged DBX file for message text and list the messages found");
    recover->add_option("FILE", options->File, "the DBX file")->required();
    recover->add_flag("--json", options->Json, "JSON Lines, one object per record");
    AddCharsetOption(recover, options->Charset);
    recover->callback([options] { RunRecover(*options); });
}

}  // namespace dorvane::cli
