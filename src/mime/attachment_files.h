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
