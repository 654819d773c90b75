#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace dorvane::platform {

// A user's registry hive file (the NTUSER.DAT of a profile on another disk), read only:
// where a user who is not the one running the program kept their stores. Key paths are
// written from the hive's root, as Registry's are from HKEY_CURRENT_USER's; names compare
// without regard to letter case. Texts come as UTF-8.
class RegistryHive : public Registry {
  public:
    // The names of the subkeys of keyPath; none when the key is missing.
    virtual std::vector<std::string> SubkeyNames(const std::string& keyPath) const = 0;

    // The hive's user is not the one running the program: their environment is not at
    // hand, and the text is kept as read.
    std::optional<std::string> ExpandEnvironmentStrings(const std::string&) const override {
        return std::nullopt;
    }
};

// Opens the hive file at path for reading. Null where this build reads no hives (the
// Windows build, which goes without the hive library). Throws
// PlatformError("Cannot read registry hive <path>: <reason>") for a file that cannot be
// read or is no hive.
std::unique_ptr<RegistryHive> OpenRegistryHive(const std::string& path);

}  // namespace dorvane::platform
