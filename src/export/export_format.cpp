/*
 * Maps each ExportFormat to its name and back through the one table kNames, so both directions
 * stay in step, and tells which formats re-encode headers by default.
 */
#include "export/export_format.h"

#include <array>
#include <utility>

namespace dorvane {

namespace {

constexpr std::array<std::pair<ExportFormat, std::string_view>, 4> kNames = {{
    {ExportFormat::Eml, "eml"},
    {ExportFormat::Mbox, "mbox"},
    {ExportFormat::Thunderbird, "thunderbird"},
    {ExportFormat::Maildir, "maildir"},
}};

}  // namespace

std::string_view ExportFormatName(ExportFormat format) {
    for (const auto& [each, name] : kNames) {
        if (each == format) return name;
    }
    // A format value absent from the table gives an empty name.
    return {};
}

std::optional<ExportFormat> ParseExportFormat(std::string_view name) {
    for (const auto& [format, each] : kNames) {
        // The match is exact and case-sensitive: "EML" gives nothing.
        if (each == name) return format;
    }
    return std::nullopt;
}

bool EncodesHeadersByDefault(ExportFormat format) {
    return format == ExportFormat::Thunderbird || format == ExportFormat::Maildir;
}

}  // namespace dorvane
