/*
 * Registers the export options that several subcommands share and, once parsing has filled them,
 * turns them into an ExportRun. AddExportRunOptions is called while the command is built, binding
 * each option to a field of the caller's ExportRunOptions. StartExportRun is called from the
 * command's callback with those filled fields. The header and attachment choices exist only off
 * Windows, where they adjust the run's settings through the mime functions.
 */
#include "cli/export_options.h"

#ifndef _WIN32
#include "mime/attachments_beside.h"
#include "mime/header_encoding.h"
#endif

namespace dorvane::cli {

// Each bit of parts adds one optional group, and the header flags (off Windows) and the charset
// option are added whatever parts holds. For example, kManifestOption alone gives --manifest, the
// header flags and the charset option, but no --format.
void AddExportRunOptions(CLI::App* command, ExportRunOptions& options, unsigned parts) {
    if ((parts & kFormatOption) != 0) {
        CLI::Option* format =
            command
                ->add_option("--format", options.Format,
                             "eml (numbered .eml files), mbox (one mbox per folder), thunderbird "
                             "(Thunderbird's Local Folders) or maildir")
                ->check(CLI::IsMember({"eml", "mbox", "thunderbird", "maildir"}));
        command->add_flag("--mbox", options.Mbox, "the same as --format mbox")->excludes(format);
    }
#ifndef _WIN32
    CLI::Option* raw = command->add_flag(
        "--raw-headers", options.RawHeaders,
        "keep 8-bit header bytes as they are (thunderbird and maildir re-encode them)");
    command
        ->add_flag("--encode-headers", options.EncodeHeaders,
                   "re-encode 8-bit header fields as RFC 2047 words in UTF-8 (eml and mbox "
                   "keep the bytes as stored)")
        ->excludes(raw);
    if ((parts & kAttachmentsOption) != 0) {
        command->add_flag("--attachments", options.Attachments,
                          "beside each .eml, a directory named like it holding its attachments");
    }
#endif
    if ((parts & kDeletedOption) != 0) {
        command->add_flag("--include-deleted", options.IncludeDeleted,
                          "write each folder's deleted messages into a sibling folder "
                          "\"NAME (deleted)\"");
    }
    if ((parts & kManifestOption) != 0) {
        command->add_option("--manifest", options.Manifest,
                            "write a manifest (JSON Lines, one line per message) to FILE");
    }
    AddCharsetOption(command, options.Charset);
}

ExportRun StartExportRun(const ExportRunOptions& options, const std::vector<std::string>& inputs) {
    ExportSettings settings;
    // --mbox wins over --format, and a command without the format option keeps the default "eml".
    settings.Format = options.Mbox ? ExportFormat::Mbox
                                   : ParseExportFormat(options.Format).value_or(ExportFormat::Eml);
    // Checked before the run is built; a ValidationError is a parse error, so the run ends with
    // the usage status.
    if (options.Attachments && settings.Format != ExportFormat::Eml) {
        throw CLI::ValidationError("--attachments", "writes beside .eml files only");
    }
    settings.IncludeDeleted = options.IncludeDeleted;
    ExportRun run(settings, options.Charset.Chosen(), options.Manifest, inputs);
#ifndef _WIN32
    // Raw wins if both were set, though the two flags already exclude each other at parse time.
    const mime::HeaderChoice choice = options.RawHeaders      ? mime::HeaderChoice::Raw
                                      : options.EncodeHeaders ? mime::HeaderChoice::Encode
                                                              : mime::HeaderChoice::FormatDefault;
    // Applied after the run exists because these calls change the settings the run holds, with the
    // charset the run chose.
    mime::ApplyHeaderChoice(run.Settings(), choice, run.Charset().Name());
    if (options.Attachments) mime::WriteAttachmentsBeside(run.Settings(), run.Charset().Name());
#endif
    return run;
}

}  // namespace dorvane::cli
