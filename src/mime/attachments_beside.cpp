/*
 * Installs a WriteBeside callback that parses each exported message and saves its attachments into
 * a directory named after the .eml path, returning error lines.
 */
#include "mime/attachments_beside.h"

#include <filesystem>
#include <memory>

#include "mime/attachment_files.h"
#include "mime/mail_message.h"

namespace dorvane::mime {

void WriteAttachmentsBeside(ExportSettings& settings, const std::string& charsetName) {
    // Shared, so every copy of the callback uses one Charset.
    auto charset = std::make_shared<platform::Charset>(charsetName);
    settings.WriteBeside = [charset](const std::string& emlPath, std::string_view text) {
        const MailMessage message(text, *charset);
        if (message.Attachments().empty()) return std::vector<std::string>{};
        // "out/msg.eml" gives "out/msg".
        const std::string directory = std::filesystem::path(emlPath).replace_extension().string();
        std::error_code error;
        std::filesystem::create_directories(directory, error);
        if (error) return std::vector<std::string>{directory + ": " + error.message()};
        return SaveAttachments(message, directory).Failures;
    };
}

}  // namespace dorvane::mime
