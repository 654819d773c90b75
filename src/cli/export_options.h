#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/charset_option.h"
#include "export/store_export.h"
#include "manifest/export_run.h"

namespace dorvane::cli {

// The options that the commands writing messages out share: the format, the header
// fields, deleted messages and the manifest.
struct ExportRunOptions {
    std::string Format = "eml";
    bool Mbox = false;  // the older spelling of --format mbox
    bool RawHeaders = false;
    bool EncodeHeaders = false;
    bool IncludeDeleted = false;
    bool Attachments = false;
    std::string Manifest;
    CharsetOption Charset;
};

// What the command's options give; with them.
enum ExportRunParts : unsigned {
    kFormatOption = 1,
    kDeletedOption = 2,
    kManifestOption = 4,
    kAttachmentsOption = 8,  // beside each .eml; with the format option
};

void AddExportRunOptions(CLI::App* command, ExportRunOptions& options, unsigned parts);

// A run's settings from the options, and its manifest when one is asked for; inputs are
// refused as the manifest's path. Throws a usage error for a bad format.
ExportRun StartExportRun(const ExportRunOptions& options, const std::vector<std::string>& inputs);

}  // namespace dorvane::cli
