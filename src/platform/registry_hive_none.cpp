#include "platform/registry_hive.h"

namespace dorvane::platform {

// The hive library is not at hand for the Windows build: the stores it finds go without
// the names that only the hives hold.
std::unique_ptr<RegistryHive> OpenRegistryHive(const std::string& /*path*/) {
    return nullptr;
}

}  // namespace dorvane::platform
