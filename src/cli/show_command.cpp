/*
 * Adds the "show" subcommand, which prints one stored message the way a reader would see it.
 * RunShow reads the message at the given DataOffset and parses it with the chosen charset. It then
 * writes the main headers, the text or HTML body and a numbered list of attachments to standard
 * output. Damage found in the file and in the message goes to standard error as warnings. With
 * --save-attachments it also writes the attachments into a directory that must already exist, and
 * the command fails if any of them was not saved.
 */
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/charset_option.h"
#include "cli/commands.h"
#include "cli/diagnostics.h"
#include "export/message_export.h"
#include "mime/attachment_files.h"
#include "mime/mail_message.h"

namespace dorvane::cli {

namespace {

struct ShowOptions {
    std::string File;
    std::int32_t Offset = 0;
    bool Recovered = false;
    bool Html = false;
    std::string SaveDirectory;
    CharsetOption Charset;
};

void WriteHeaderLine(std::ostream& out, const char* name, const std::string& value) {
    out << name << ": " << value << "\n";
}

void RunShow(const ShowOptions& options) {
    const auto charset = options.Charset.Chosen();
    // The directory is checked before the message is read, so a mistyped path fails at once
    // instead of after the message has been printed.
    if (!options.SaveDirectory.empty() && !std::filesystem::is_directory(options.SaveDirectory)) {
        throw CommandError(options.SaveDirectory + ": no such directory");
    }
    ReaderState reader;
    const std::string text =
        ReadListedMessage(reader, options.File, options.Offset, options.Recovered);
    // An empty text means no message could be read at that offset.
    if (text.empty()) throw NoMessageAt(options.File, options.Offset);
    const mime::MailMessage message(text, *charset);

    std::ostream& out = std::cout;
    const mime::MessageHeaders& headers = message.Headers();
    WriteHeaderLine(out, "From", headers.From);
    WriteHeaderLine(out, "To", headers.To);
    if (!headers.Cc.empty()) WriteHeaderLine(out, "Cc", headers.Cc);
    WriteHeaderLine(out, "Date", headers.Date);
    WriteHeaderLine(out, "Subject", headers.Subject);
    out << "\n";
    // --html falls back to the plain text when the message has no HTML body, so something is
    // always printed.
    const std::string& body =
        options.Html && !message.Html().empty() ? message.Html() : message.Text();
    out << body;
    // A final newline is added only when one is missing, so the attachment list and the shell
    // prompt both start on a line of their own.
    if (!body.empty() && body.back() != '\n') out << "\n";
    const auto& attachments = message.Attachments();
    if (!attachments.empty()) {
        out << "\nAttachments:\n";
        for (std::size_t i = 0; i < attachments.size(); ++i) {
            const std::string& name = attachments[i].FileName;
            // Attachments without a file name are numbered by position: the third one, if unnamed,
            // is listed as "attachment 3".
            out << "  " << i + 1 << ". "
                << (name.empty() ? "attachment " + std::to_string(i + 1) : name) << " ("
                << attachments[i].MimeType << ", " << attachments[i].Size << " bytes)\n";
        }
    }
    ReportWarnings(options.File, reader.Warnings);
    std::vector<ReadWarning> damage;
    // The message's own parse warnings are wrapped as read warnings with the offset in front, e.g.
    // "message at 1234: ...", so they read like the file's warnings.
    for (const std::string& warning : message.Warnings()) {
        ReadWarning damaged;
        damaged.Text = "message at " + std::to_string(options.Offset) + ": " + warning;
        damage.push_back(damaged);
    }
    ReportWarnings(options.File, damage);

    if (options.SaveDirectory.empty()) return;
    const mime::SavedAttachments saved = SaveAttachments(message, options.SaveDirectory);
    // Standard output is flushed before the saved paths go to standard error, so on a terminal
    // they appear after the message and not in the middle of it.
    out.flush();
    for (const std::string& path : saved.Paths) std::cerr << path << "\n";
    ReportFailures(saved.Failures);
    // Reports, e.g., "1 of 3 attachments not saved" when one of three failed.
    if (!saved.Failures.empty()) {
        throw CommandError(std::to_string(saved.Failures.size()) + " of " +
                           std::to_string(attachments.size()) + " attachments not saved");
    }
}

}  // namespace

void AddShowCommand(CLI::App& app) {
    auto options = std::make_shared<ShowOptions>();
    CLI::App* show = app.add_subcommand(
        "show", "Show a message as a reader would: decoded headers, its text, its attachments");
    show->add_option("FILE", options->File, "the DBX file")->required();
    show->add_option("OFFSET", options->Offset, "the message's DataOffset (the Position column)")
        ->required();
    show->add_flag("--recovered", options->Recovered,
                   "read as a salvaged message: no header check, NUL bytes as blanks");
    AddCharsetOption(show, options->Charset);
    show->add_flag("--html", options->Html, "write the HTML body, where there is one, as HTML");
    show->add_option("--save-attachments", options->SaveDirectory,
                     "write the attachments into DIR (never replacing a file there)")
        ->type_name("DIR");
    show->callback([options] { RunShow(*options); });
}

}  // namespace dorvane::cli
