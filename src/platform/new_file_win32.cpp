#include "platform/new_file.h"

namespace dorvane::platform {

// Windows has no unnamed files: the caller writes beside the name and renames.
bool CreateFileWhole(const std::string& /*path*/, std::string_view /*bytes*/,
                     std::optional<std::filesystem::file_time_type> /*modified*/) {
    return false;
}

}  // namespace dorvane::platform
