/*
 * Registers the deleted subcommand. FindDeletedMessages fills a list from FILE, and each message
 * is then written either as a table row under one caption or as one JSON line. The count and the
 * reader's warnings go to standard error, so standard output holds only the listing.
 */
#include <iostream>
#include <memory>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "cli/record_format.h"
#include "recovery/deleted_messages.h"

namespace dorvane::cli {

void AddDeletedCommand(CLI::App& app) {
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    auto charsetOption = std::make_shared<CharsetOption>();
    CLI::App* deleted =
        app.add_subcommand("deleted", "List deleted messages whose text a DBX file still holds");
    deleted->add_option("FILE", *file, "the DBX file")->required();
    deleted->add_flag("--json", *json, "JSON Lines, one object per record");
    AddCharsetOption(deleted, *charsetOption);
    deleted->callback([file, json, charsetOption] {
        // As list: the table decoded, JSON as stored unless a set is named.
        const auto charset = *json ? charsetOption->Given() : charsetOption->Chosen();
        ReaderState reader;
        MessageList messages;
        ScanObserver silent;
        FindDeletedMessages(reader, *file, messages, silent);
        if (!*json) WriteMessageTableCaption(std::cout);
        for (const auto& message : messages) {
            *json ? WriteJsonLine(std::cout, *message, charset.get())
                  : WriteTableRow(std::cout, *message, charset.get());
        }
        // Flushed before the count is written to standard error, so the rows come out first when
        // both streams share a terminal.
        std::cout.flush();
        std::cerr << messages.size() << " deleted messages found.\n";
        ReportWarnings(*file, reader.Warnings);
    });
}

}  // namespace dorvane::cli
