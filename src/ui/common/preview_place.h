#pragma once

// Where the preview writes temp.eml, the same in both windows.

#include <string>
#include <string_view>

#include "store/store_paths.h"

namespace dorvane::ui {

inline constexpr std::string_view kTempEmlName = "temp.eml";

// Beside the program where the user may write there. Installed for all users, the
// program's directory is not theirs, and their own data directory takes its place (the
// caller makes it); with none known, the program's directory, whose write then fails and
// says so.
inline std::string TempEmlPath(const std::string& programDirectory, bool programDirectoryWritable,
                               const std::string& userDataDirectory) {
    const std::string& directory = programDirectoryWritable || userDataDirectory.empty()
                                       ? programDirectory
                                       : userDataDirectory;
    return WithTrailingDelimiter(directory) + std::string(kTempEmlName);
}

}  // namespace dorvane::ui
