#pragma once

#include <string>

#include "export/store_export.h"
#include "platform/text_charset.h"

namespace dorvane::mime {

// Attachments beside the messages, for the command line and the window alike: beside each
// .eml file a run writes, a directory named like it without ".eml" holds the message's
// attachments, saved as SaveAttachments saves them; a message without attachments gets
// none. Unlabelled 8-bit names are read in the set charsetName.
void WriteAttachmentsBeside(ExportSettings& settings,
                            const std::string& charsetName = platform::kDefaultCharset);

}  // namespace dorvane::mime
