/*
 * Builds the error box's text and its caption.
 */
#include "ui/common/error_box_text.h"

#include "store/store_paths.h"

namespace dorvane::ui {

std::string ErrorBoxText(const std::string& errorText) {
    // This compares unsigned bytes, so '!' or ')' ends the text unchanged, and an empty text
    // becomes ".".
    if (!errorText.empty() && static_cast<unsigned char>(errorText.back()) <= '.') {
        return errorText;
    }
    return errorText + '.';
}

std::string ApplicationTitle(const std::string& programPath) {
    const std::string name = FileNamePart(programPath);
    const auto dot = name.rfind('.');
    // Only the last dot counts: "tool.v2.exe" gives "tool.v2".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace dorvane::ui
