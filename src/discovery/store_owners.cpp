/*
 * Turns profile hives and store paths into owners for the stores found on a disk.
 * ReadProfileRegistries opens each hive and, through ReadProfile, records the profile directory as
 * a PathKey, its user, the identity names by lower-cased id and the stores the hive records.
 * OwnerFromPath finds the user and identity id in a store's path parts and looks the name up in
 * the profile whose ProfileKey matches, while MapStoreRoot maps a recorded root into that same key
 * form, so paths compare as plain strings.
 */
#include "discovery/store_owners.h"

#include <algorithm>
#include <memory>

#include "discovery/disk_walk.h"
#include "platform/platform_error.h"
#include "platform/registry_hive.h"
#include "store/store_paths.h"

namespace dorvane::discovery {

namespace {

ProfileRegistry ReadProfile(const std::string& disk, const std::string& hivePath,
                            const platform::RegistryHive& hive) {
    ProfileRegistry profile;
    profile.Hive = hivePath;
    // The hive lies directly in its profile directory, so its directory part is the profile:
    // disk/Users/u1/NTUSER.DAT gives key "users/u1" and user "u1".
    const std::string profilePath = RelativeTo(disk, DirectoryPart(hivePath));
    profile.ProfileKey = PathKey(profilePath);
    const auto parts = PathParts(profilePath);
    profile.User = parts.empty() ? std::string() : parts.back();
    const std::vector<std::string> identities = hive.SubkeyNames("\\Identities");
    for (const std::string& identity : identities) {
        // Keyed lower-cased, the form OwnerFromPath looks ids up in, since a path may write the
        // GUID in another case.
        profile.IdentityNames[AsciiLowered(identity)] = IdentityName(hive, identity);
    }
    profile.Stores = RecordedStores(hive, identities);
    return profile;
}

}  // namespace

std::string RelativeTo(const std::string& disk, const std::string& path) {
    // The prefix ends in a delimiter, so a sibling such as disk2 beside disk does not count as
    // lying below it.
    const std::string prefix = WithTrailingDelimiter(disk);
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using <= keeps the part after the last delimiter; "a\.\b/" yields {"a","b"}, and an empty
    // path yields none.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return parts;
}

std::string PathKey(const std::string& relativePath) {
    std::string key;
    for (const std::string& part : PathParts(relativePath)) {
        if (!key.empty()) key += '/';
        key += AsciiLowered(part);
    }
    return key;
}

std::vector<ProfileRegistry> ReadProfileRegistries(const std::string& disk,
                                                   const std::vector<std::string>& hives,
                                                   std::vector<FoundWarning>& warnings) {
    std::vector<ProfileRegistry> profiles;
    for (const std::string& path : hives) {
        try {
            const std::unique_ptr<platform::RegistryHive> hive = platform::OpenRegistryHive(path);
            if (!hive) return profiles;
            profiles.push_back(ReadProfile(disk, path, *hive));
        } catch (const platform::UserError& error) {
            warnings.push_back(
                {path,
                 {std::string(error.what()) + "; its stores go without their owners' names"}});
        }
    }
    return profiles;
}

std::optional<std::string> MapStoreRoot(const std::string& recorded,
                                        const std::string& profileKey) {
    static const std::string kProfileVariable = "%userprofile%";
    if (AsciiLowered(recorded.substr(0, kProfileVariable.size())) == kProfileVariable) {
        const std::string rest = PathKey(recorded.substr(kProfileVariable.size()));
        if (rest.empty()) return profileKey;
        // With profileKey "users/u1", "%USERPROFILE%\Local Settings" maps to "users/u1/local
        // settings"; an empty profile key leaves only the rest.
        return profileKey.empty() ? rest : profileKey + "/" + rest;
    }
    // Only drive C is taken as this disk; "C:" alone maps to the empty key, the disk's own
    // directory.
    if (recorded.size() >= 2 && recorded[1] == ':' && (recorded[0] == 'C' || recorded[0] == 'c')) {
        return PathKey(recorded.substr(2));
    }
    return std::nullopt;
}

StoreOwner OwnerFromPath(const std::vector<std::string>& parts,
                         const std::vector<ProfileRegistry>& profiles) {
    StoreOwner owner;
    std::string profileKey;
    // The first profiles directory with a part after it decides the user, and the lower-cased key
    // built up to that part has ReadProfile's PathKey form.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!IsProfilesDirectory(parts[i])) continue;
        owner.User = parts[i + 1];
        std::string prefix;
        for (std::size_t k = 0; k <= i + 1; ++k)
            prefix += (k == 0 ? "" : "/") + AsciiLowered(parts[k]);
        profileKey = prefix;
        break;
    }
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& id = parts[i + 1];
        // size > 2 demands text between the braces; the first such Identities part wins.
        if (AsciiLowered(parts[i]) == "identities" && id.size() > 2 && id.front() == '{' &&
            id.back() == '}') {
            owner.IdentityId = id;
            break;
        }
    }
    if (owner.User.empty() || owner.IdentityId.empty()) return owner;
    // No break: when two profiles share the key, the last one holding the id gives the name.
    for (const ProfileRegistry& profile : profiles) {
        if (profile.ProfileKey != profileKey) continue;
        const auto name = profile.IdentityNames.find(AsciiLowered(owner.IdentityId));
        if (name != profile.IdentityNames.end()) owner.IdentityName = name->second;
    }
    return owner;
}

}  // namespace dorvane::discovery
