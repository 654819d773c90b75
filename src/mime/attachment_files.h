#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mime/mail_message.h"

namespace dorvane::mime {

// An attachment's name as a file name that stays inside whatever directory it is put in:
// no directory part, no "." or "..", no characters that Windows refuses or a terminal
// would act on, no device name such as "CON", at most 200 bytes. "attachment N" (N from 1)
// when nothing of the name is left.
std::string SafeFileName(std::string_view name, std::size_t index);

// The safe names of attachments in their order, a name that an earlier one already took
// numbered "NAME (2).EXT" and so on, so that saving them all into one directory never makes
// one file of two attachments.
std::vector<std::string> SafeFileNames(const std::vector<Attachment>& attachments);

// What SaveAttachments did: the files written, and for each one it could not write
// "PATH: reason".
struct SavedAttachments {
    std::vector<std::string> Paths;
    std::vector<std::string> Failures;
};

// Writes each attachment's decoded bytes into directory (which must exist) under its safe
// name, "NAME (2).EXT" and so on where that name is taken. A file already there is never
// replaced, and each file is written whole or not at all.
SavedAttachments SaveAttachments(const MailMessage& message, const std::string& directory);

}  // namespace dorvane::mime
