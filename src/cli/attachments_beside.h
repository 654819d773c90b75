#pragma once

#include <string>

#include "export/store_export.h"
#include "platform/text_charset.h"

namespace dorvane::cli {

// --attachments of extract and export-store: beside each .eml file written, a directory
// named like it without ".eml" holds the message's attachments, saved as `show
// --save-attachments` saves them; a message without attachments gets none. Unlabelled
// 8-bit names are read in the set charsetName.
void WriteAttachmentsBeside(ExportSettings& settings,
                            const std::string& charsetName = platform::kDefaultCharset);

}  // namespace dorvane::cli
