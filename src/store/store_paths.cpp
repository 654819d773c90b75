/*
 * Splits and compares paths at the platform delimiter, and lowers ASCII letters so names can be
 * compared without regard to case. On Windows FileNamePart also splits at a drive colon, while
 * DirectoryPart splits only at the delimiter, so "C:x.dbx" has the name "x.dbx" but an empty
 * directory part.
 */
#include "store/store_paths.h"

namespace dorvane {

namespace {
std::string::size_type LastDelimiter(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("\\:");
#else
    return path.rfind(kPathDelimiter);
#endif
}
}  // namespace

std::string FileNamePart(const std::string& path) {
    const auto at = LastDelimiter(path);
    // With no delimiter the whole path is the name: "x.dbx" gives "x.dbx".
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string DirectoryPart(const std::string& path) {
    const auto at = path.rfind(kPathDelimiter);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

bool LiesInDirectory(const std::string& file, const std::string& directory) {
    // The appended delimiter lets "C:\Mail" and "C:\Mail\" both match "C:\Mail\x.dbx", while a
    // file in a subfolder never matches.
    return DirectoryPart(file) == WithTrailingDelimiter(directory);
}

std::string WithTrailingDelimiter(const std::string& directory) {
    if (!directory.empty() && directory.back() == kPathDelimiter) return directory;
    return directory + kPathDelimiter;
}

std::string AsciiLowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace dorvane
