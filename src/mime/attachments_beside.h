#pragma once

#include "export/store_export.h"

namespace dorvane::cli {

// --attachments of extract and export-store: beside each .eml file written, a directory
// named like it without ".eml" holds the message's attachments, saved as `show
// --save-attachments` saves them; a message without attachments gets none. Unlabelled
// 8-bit names are read as windows-1252.
void WriteAttachmentsBeside(ExportSettings& settings);

}  // namespace dorvane::cli
