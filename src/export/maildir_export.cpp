/*
 * Builds the parts of a Maildir export: file-name flags from a message's state, a file name
 * joining arrival time, sequence and hash, that hash read back from a name, and the cur/, new/ and
 * tmp/ layout.
 */
#include "export/maildir_export.h"

#include <filesystem>
#include <system_error>

namespace dorvane {

std::string MaildirFlags(MessageStates states) {
    std::string flags;
    if (states.Has(MessageState::Draft)) flags += 'D';
    if (states.Has(MessageState::Marked)) flags += 'F';
    if (states.Has(MessageState::Forwarded)) flags += 'P';
    if (states.Has(MessageState::Answered)) flags += 'R';
    if (states.Has(MessageState::Read)) flags += 'S';
    return flags;
}

std::string MaildirFileName(std::int64_t arrivalSeconds, std::size_t sequence,
                            std::string_view hashHex, MessageStates states) {
    // Times before 1970 become 0 and the hash is cut to 16 characters, so on Unix 1073394300,
    // sequence 3 and Answered plus Read give "1073394300.3_HASH.dorvane:2,RS".
    std::string name = std::to_string(arrivalSeconds < 0 ? 0 : arrivalSeconds) + "." +
                       std::to_string(sequence) + "_" + std::string(hashHex.substr(0, 16)) +
                       ".dorvane";
    name += kMaildirInfoSeparator;
    name += "2,";
    return name + MaildirFlags(states);
}

std::string_view MaildirNameHash(std::string_view fileName) {
    const std::size_t underscore = fileName.find('_');
    const std::size_t end = fileName.find(".dorvane");
    // Empty when either marker is missing or the first ".dorvane" comes before the first
    // underscore.
    if (underscore == std::string_view::npos || end == std::string_view::npos || end < underscore)
        return {};
    return fileName.substr(underscore + 1, end - underscore - 1);
}

bool MakeMaildir(const std::string& directory) {
    std::error_code error;
    for (const char* part : {"cur", "new", "tmp"}) {
        // This also makes directory itself; the first failure ends the loop.
        std::filesystem::create_directories(std::filesystem::path(directory) / part, error);
        if (error) return false;
    }
    return true;
}

}  // namespace dorvane
