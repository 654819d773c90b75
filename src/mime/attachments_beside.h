#pragma once

#include "export/store_export.h"

namespace dorvane::mime {

// Attachments beside the messages, for the command line and the window alike: beside each
// .eml file a run writes, a directory named like it without ".eml" holds the message's
// attachments, saved as SaveAttachments saves them; a message without attachments gets
// none. Unlabelled 8-bit names are read as windows-1252.
void WriteAttachmentsBeside(ExportSettings& settings);

}  // namespace dorvane::mime
