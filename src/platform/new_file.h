#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dorvane::platform {

// Creates the file at path holding exactly bytes, dated `modified` when given, so that the
// file appears whole or not at all without a temporary name on the way: it is written
// unnamed and given its name once complete. False, with nothing left behind, where that
// cannot be done: a system or file system without unnamed files, a file already at path,
// or any failure. The caller then writes the file its usual way, which also finds out
// and tells why a file cannot be written.
bool CreateFileWhole(const std::string& path, std::string_view bytes,
                     std::optional<std::filesystem::file_time_type> modified);

}  // namespace dorvane::platform
