#pragma once

#include <string>
#include <vector>

#include "platform/registry.h"

namespace dorvane {

// The directory of the current user's Outlook Express store, as the registry records it,
// with environment variables expanded: the "Store Root" of
// "\Software\Microsoft\Outlook Express", or failing that the one of the default identity.
// Empty when nothing is recorded; the directory's existence is not tested. Throws
// platform::UserError("Invalid data type for '<name>'") for a value that is not text.
std::string LocateStoreRoot(const platform::Registry& registry);

// The same on the registry of the user running the program.
std::string LocateStoreRoot();

// One store a registry records: the identity whose store it is (empty for the user's own
// place) with the identity's name, and the "Store Root" as recorded, unexpanded.
struct RecordedStore {
    std::string IdentityId;
    std::string IdentityName;
    std::string StoreRoot;
};

// Every store a registry records, in the two places LocateStoreRoot reads: the user's own
// "Store Root", then the one of each identity in identityIds (the keys under
// "\Identities", which the registry interface cannot list). Places that record nothing are
// left out. Throws platform::UserError for a value that is not text, as LocateStoreRoot does.
std::vector<RecordedStore> RecordedStores(const platform::Registry& registry,
                                          const std::vector<std::string>& identityIds);

// The name the user gave an identity ("Username" of its key); empty when none is recorded.
std::string IdentityName(const platform::Registry& registry, const std::string& identityId);

}  // namespace dorvane
