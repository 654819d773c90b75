#pragma once

#include <optional>
#include <string_view>

namespace dorvane {

// How a run lays out what it writes.
enum class ExportFormat {
    Eml,          // numbered .eml files, exact copies with CR LF line breaks
    Mbox,         // one mbox file (mboxrd) per folder, in a directory of its own
    Thunderbird,  // Thunderbird's Local Folders: an mbox file per folder, NAME.sbd/ for its
                  // subfolders, the message state in X-Mozilla-Status
    Maildir,      // one Maildir per folder, nested; the state in the file names
};

// "eml", "mbox", "thunderbird", "maildir".
std::string_view ExportFormatName(ExportFormat format);
std::optional<ExportFormat> ParseExportFormat(std::string_view name);

// True for the formats made for mail programs, whose readers expect header fields in
// ASCII: their raw 8-bit header bytes are re-encoded unless the user keeps them. The
// others are exact copies of the stored bytes unless the user asks.
bool EncodesHeadersByDefault(ExportFormat format);

}  // namespace dorvane
