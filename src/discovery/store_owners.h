#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "discovery/find_stores.h"
#include "store/store_location.h"

namespace dorvane::discovery {

// What a profile's hive tells about its user's mail.
struct ProfileRegistry {
    std::string Hive;
    std::string ProfileKey;  // the profile directory, as PathKey gives it
    std::string User;
    std::map<std::string, std::string> IdentityNames;  // by lower-cased identity id
    std::vector<RecordedStore> Stores;
};

// Reads each hive (an NTUSER.DAT directly in its profile directory). A hive that cannot be
// read is a warning, and its profile's stores go without the names only it holds.
std::vector<ProfileRegistry> ReadProfileRegistries(const std::string& disk,
                                                   const std::vector<std::string>& hives,
                                                   std::vector<FoundWarning>& warnings);

// A path below the disk's directory as one text for comparing: lower-cased, parts joined
// by '/', with no empty or "." parts. Windows compares paths without regard to case, and a
// disk copied through other systems keeps names in any case.
std::string PathKey(const std::string& relativePath);

// The path below the disk's directory that a recorded store root names, as PathKey gives
// it: "%USERPROFILE%" (any case) is the profile's directory and "C:\" the disk itself.
// Nothing for another drive or any other root, which this disk does not hold.
std::optional<std::string> MapStoreRoot(const std::string& recorded, const std::string& profileKey);

// path below disk, without disk and its delimiter; path itself when it does not lie there.
std::string RelativeTo(const std::string& disk, const std::string& path);

// A path's parts between its delimiters ('/' or '\\'), without empty or "." parts.
std::vector<std::string> PathParts(const std::string& path);

// The owner a store's path tells: the profile's directory under "Documents and Settings"
// or "Users" and the {GUID} of an "Identities\{GUID}" part, named as that profile's hive
// names the identity.
StoreOwner OwnerFromPath(const std::vector<std::string>& parts,
                         const std::vector<ProfileRegistry>& profiles);

}  // namespace dorvane::discovery
