/*
 * Finds the directory of the user's mail store by reading registry values as text. The user-level
 * "Store Root" is read first, then the one under the default identity's key. ReadText returns a
 * missing or zero-length value as an empty string and throws UserError for a value of another
 * type, so each lookup either gives text, gives empty, or throws. LocateStoreRoot expands and
 * localises one result, while RecordedStores lists every raw value found.
 */
#include "store/store_location.h"

#include "platform/platform_error.h"

namespace dorvane {

namespace {

// A value read as text: empty when the key or value is missing or its length is 0.
std::string ReadText(const platform::Registry& registry, const std::string& keyPath,
                     const std::string& name) {
    const auto value = registry.ReadValue(keyPath, name);
    // A missing value and one of length 0 both count as nothing recorded, so callers only need to
    // test for empty.
    if (!value || value->ZeroLength) return {};
    if (value->Type == platform::RegistryValueType::Other) {
        throw platform::UserError(platform::FormatErrorText("Invalid data type for '%s'", name));
    }
    return value->Text;
}

constexpr const char* kUserStoreKey = "\\Software\\Microsoft\\Outlook Express";
constexpr const char* kStoreRootValue = "Store Root";

std::string IdentityKey(const std::string& identityId) {
    return "\\Identities\\" + identityId;
}

std::string IdentityStoreKey(const std::string& identityId) {
    return IdentityKey(identityId) + "\\Software\\Microsoft\\Outlook Express\\5.0";
}

}  // namespace

std::string LocateStoreRoot(const platform::Registry& registry) {
    std::string root = ReadText(registry, kUserStoreKey, kStoreRootValue);
    // An existing but empty user-level value also falls through to the identity lookup.
    if (root.empty() && registry.KeyExists("\\Identities")) {
        const std::string identity = ReadText(registry, "\\Identities", "Default User ID");
        // A missing identity still gives a path, with nothing between two backslashes.
        root = ReadText(registry, IdentityStoreKey(identity), kStoreRootValue);
    }
    // Empty here means neither place recorded anything, so expansion and path conversion are
    // skipped.
    if (root.empty()) return {};
    // Expansion applies to every value, whatever its type; a failed one keeps the value.
    const std::string expanded = registry.ExpandEnvironmentStrings(root).value_or(root);
    return registry.ToLocalPath(expanded);
}

std::vector<RecordedStore> RecordedStores(const platform::Registry& registry,
                                          const std::vector<std::string>& identityIds) {
    std::vector<RecordedStore> stores;
    // The user-level entry comes first, with an empty identity id and name, which tells it apart
    // from identity entries.
    if (std::string root = ReadText(registry, kUserStoreKey, kStoreRootValue); !root.empty()) {
        stores.push_back({{}, {}, std::move(root)});
    }
    for (const std::string& identity : identityIds) {
        std::string root = ReadText(registry, IdentityStoreKey(identity), kStoreRootValue);
        // Identities without a value are skipped, so the result can be shorter than identityIds; a
        // repeated id gives a repeated entry.
        if (root.empty()) continue;
        // The name is looked up only for identities that record a store, and that lookup can throw
        // the same UserError.
        stores.push_back({identity, IdentityName(registry, identity), std::move(root)});
    }
    return stores;
}

std::string IdentityName(const platform::Registry& registry, const std::string& identityId) {
    return ReadText(registry, IdentityKey(identityId), "Username");
}

std::string LocateStoreRoot() {
    return LocateStoreRoot(*platform::OpenUserRegistry());
}

}  // namespace dorvane
